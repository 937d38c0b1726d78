-- Periodic maintenance: the month's completion figures, and the record of the
-- last completed month kept up to date by the backend itself.

-- Active configurations, and those completed in the month, as one row.
CREATE FUNCTION public.get_periodic_maintenance_stats(p_month integer, p_year integer)
RETURNS TABLE (total_elevators integer, completed_maintenances integer, completion_rate double precision)
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT auth.is_staff() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'only staff read the periodic figures' USING ERRCODE = '42501';
    END IF;
    IF p_month IS NULL OR p_month NOT BETWEEN 1 AND 12 OR p_year IS NULL THEN
        RAISE EXCEPTION 'month must be 1 to 12 and year given' USING ERRCODE = '22023';
    END IF;
    RETURN QUERY
    WITH figures AS (
        SELECT count(*)::integer AS total,
               count(*) FILTER (WHERE c.last_completed_month = p_month AND c.last_completed_year = p_year)::integer
                   AS completed
        FROM public.periodic_maintenance_configs c
        WHERE c.is_active
    )
    SELECT f.total, f.completed,
           CASE WHEN f.total < 1 THEN 0.0::double precision
                ELSE f.completed::double precision / f.total * 100 END
    FROM figures f;
END
$$;
GRANT EXECUTE ON FUNCTION public.get_periodic_maintenance_stats(integer, integer) TO authenticated, service_role;

-- A periodic maintenance that becomes completed records its month on the
-- elevator's configuration (made when missing), whichever path completed it.
CREATE FUNCTION internal.record_periodic_completion() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    done_at timestamptz := coalesce(NEW.end_time, NEW.date, now());
    done_month integer := coalesce(NEW.maintenance_month, extract(month FROM done_at)::integer);
    done_year integer := coalesce(NEW.maintenance_year, extract(year FROM done_at)::integer);
BEGIN
    IF NOT NEW.is_periodic OR lower(NEW.status) <> 'completed'
       OR (TG_OP = 'UPDATE' AND lower(OLD.status) = 'completed') THEN
        RETURN NEW;
    END IF;
    INSERT INTO public.periodic_maintenance_configs (elevator_id, is_active, last_completed_month, last_completed_year)
    VALUES (NEW.elevator_id, true, done_month, done_year)
    ON CONFLICT (elevator_id) DO UPDATE
        SET last_completed_month = EXCLUDED.last_completed_month,
            last_completed_year = EXCLUDED.last_completed_year,
            updated_at = now()
        -- an older month completed late does not move the record back
        WHERE periodic_maintenance_configs.last_completed_year IS NULL
           OR periodic_maintenance_configs.last_completed_month IS NULL
           OR (periodic_maintenance_configs.last_completed_year, periodic_maintenance_configs.last_completed_month)
              <= (EXCLUDED.last_completed_year, EXCLUDED.last_completed_month);
    RETURN NEW;
END
$$;
CREATE TRIGGER maintenances_record_periodic_completion AFTER INSERT OR UPDATE OF status ON public.maintenances
    FOR EACH ROW EXECUTE FUNCTION internal.record_periodic_completion();
