-- Maintenances: one periodic maintenance of an elevator a month, whatever the
-- elevator's maintenance months and whatever the first one's status.

-- The month a periodic maintenance stands for: its own month and year, else
-- the Turkish calendar month of its date.
CREATE FUNCTION internal.periodic_year(maintenance_year integer, maintenance_date timestamptz) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(maintenance_year, extract(year FROM maintenance_date AT TIME ZONE 'Europe/Istanbul')::integer)
$$;
CREATE FUNCTION internal.periodic_month(maintenance_month integer, maintenance_date timestamptz) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(maintenance_month, extract(month FROM maintenance_date AT TIME ZONE 'Europe/Istanbul')::integer)
$$;

-- pure functions of the index below, evaluated as whoever writes a row
GRANT EXECUTE ON FUNCTION internal.periodic_year(integer, timestamptz), internal.periodic_month(integer, timestamptz)
    TO anon, authenticated, service_role;

-- A clear refusal naming the maintenance that holds the month...
CREATE FUNCTION internal.refuse_second_periodic_maintenance() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    existing record;
BEGIN
    IF NOT NEW.is_periodic THEN
        RETURN NEW;
    END IF;
    SELECT m.id, m.status INTO existing
    FROM public.maintenances m
    WHERE m.elevator_id = NEW.elevator_id AND m.is_periodic AND m.id <> NEW.id
      AND internal.periodic_year(m.maintenance_year, m.date) = internal.periodic_year(NEW.maintenance_year, NEW.date)
      AND internal.periodic_month(m.maintenance_month, m.date) = internal.periodic_month(NEW.maintenance_month, NEW.date)
    LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'A periodic maintenance already exists for this elevator/month: % (%)', existing.id, existing.status
            USING ERRCODE = '23505';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.refuse_second_periodic_maintenance() FROM PUBLIC;

CREATE TRIGGER maintenances_one_periodic_a_month
    BEFORE INSERT OR UPDATE OF is_periodic, maintenance_month, maintenance_year, elevator_id, date
    ON public.maintenances FOR EACH ROW EXECUTE FUNCTION internal.refuse_second_periodic_maintenance();

-- ...and the index that holds when two arrive at once.
CREATE UNIQUE INDEX maintenances_one_periodic_a_month_idx ON public.maintenances (
    elevator_id, internal.periodic_year(maintenance_year, date), internal.periodic_month(maintenance_month, date))
    WHERE is_periodic;
