-- What a technician changes on his own issues and visits: the work, not what
-- the row is about. He keeps it at its elevator (whose building manager reads
-- it), takes unassigned work for himself but hands his own to nobody, and a
-- completed visit keeps the month it counts for.
CREATE FUNCTION internal.guard_technician_field_work() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR NOT auth.is_technician() THEN
        RETURN NEW;
    END IF;
    IF NEW.elevator_id IS DISTINCT FROM OLD.elevator_id THEN
        RAISE EXCEPTION 'the work stays at its elevator' USING ERRCODE = '42501';
    END IF;
    IF NEW.technician_id IS DISTINCT FROM OLD.technician_id AND NEW.technician_id IS DISTINCT FROM auth.uid() THEN
        RAISE EXCEPTION 'a technician takes work for himself only' USING ERRCODE = '42501';
    END IF;
    -- (nested: an issue row has none of these columns)
    IF TG_TABLE_NAME = 'maintenances' THEN
        IF lower(OLD.status) = 'completed'
           AND (NEW.is_periodic IS DISTINCT FROM OLD.is_periodic
                OR NEW.maintenance_month IS DISTINCT FROM OLD.maintenance_month
                OR NEW.maintenance_year IS DISTINCT FROM OLD.maintenance_year) THEN
            RAISE EXCEPTION 'a completed maintenance keeps its month' USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER issues_guard_technician_field_work BEFORE UPDATE ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.guard_technician_field_work();
CREATE TRIGGER maintenances_guard_technician_field_work BEFORE UPDATE ON public.maintenances
    FOR EACH ROW EXECUTE FUNCTION internal.guard_technician_field_work();
