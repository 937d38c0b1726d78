-- When an elevator was last maintained or inspected is the record of work
-- done, not something a technician types in: managers set both dates (the
-- elevator form), and a completion records its own date through
-- logic.record_maintenance_done, whatever path completed it
-- (maintenance-operations completeMaintenance, complete_maintenance_directly).

-- The elevator of a maintenance just completed was maintained now. The
-- completion's own step: it writes the date with the owner's rights (the
-- elevators' guard lets no technician change it), for a maintenance that is
-- completed in this very transaction by a manager or by a technician whose
-- work it is (his own, or one nobody holds).
CREATE FUNCTION logic.record_maintenance_done(p_maintenance uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_elevator text;
BEGIN
    SELECT m.elevator_id INTO v_elevator
    FROM public.maintenances m
    WHERE m.id = p_maintenance AND lower(m.status) = 'completed' AND m.updated_at = now()
      AND (auth.role() = 'service_role' OR auth.is_manager()
           OR (auth.is_technician() AND auth.is_my_field_work(m.technician_id)));
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Bakım tamamlanmadı: asansörün son bakım tarihi yazılamaz' USING ERRCODE = '42501';
    END IF;
    UPDATE public.elevators e SET last_maintenance_date = now(), updated_at = now() WHERE e.id = v_elevator;
END
$$;
REVOKE ALL ON FUNCTION logic.record_maintenance_done(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION logic.record_maintenance_done(uuid) TO authenticated, service_role;

-- elevators: the dates of the last maintenance and inspection are no longer
-- a technician's to write, on the table or through an action.
SELECT internal.mend_function('internal.guard_elevator_update()',
    '    -- the field work records when the elevator was last maintained
    IF v_changed <@ ARRAY[''last_maintenance_date'', ''last_inspection_date''] THEN
        RETURN NEW;
    END IF;',
    '    IF v_changed && ARRAY[''last_maintenance_date'', ''last_inspection_date''] THEN
        RAISE EXCEPTION ''a technician does not set the last maintenance or inspection date''
            USING ERRCODE = ''42501'';
    END IF;');

-- The completion without its function writes the elevator's last
-- maintenance by the completion's own step.
SELECT internal.mend_function(
    'public.complete_maintenance_directly(uuid, jsonb, text, text, text[], jsonb, timestamptz)',
    '    UPDATE public.elevators e SET last_maintenance_date = now(), updated_at = now() WHERE e.id = v_elevator;',
    '    PERFORM logic.record_maintenance_done($1);');

-- What a technician's actions write on his own issues and visits is the work
-- (its state, notes, photos, parts, his start and end); when the issue was
-- reported, when a row was made and whether an issue is archived are the
-- record's, and a completed visit keeps the day and start it was done at and
-- the end its completion stamped. Times compare to the millisecond, as the
-- program holds them.
CREATE FUNCTION auth.instant_changed(p_new timestamptz, p_old timestamptz) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_new IS NULL OR p_old IS NULL THEN p_new IS DISTINCT FROM p_old
                ELSE abs(extract(epoch FROM p_new - p_old)) >= 0.001 END
$$;
REVOKE ALL ON FUNCTION auth.instant_changed(timestamptz, timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.instant_changed(timestamptz, timestamptz) TO authenticated, service_role;

CREATE FUNCTION internal.guard_technician_record() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    slack constant interval := interval '10 minutes';
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR NOT auth.is_technician() THEN
        RETURN NEW;
    END IF;
    IF auth.instant_changed(NEW.created_at, OLD.created_at) THEN
        RAISE EXCEPTION 'created_at is the record''s own' USING ERRCODE = '42501';
    END IF;
    -- (nested: each table has only its own columns)
    IF TG_TABLE_NAME = 'issues' THEN
        IF auth.instant_changed(NEW.reported_at, OLD.reported_at) THEN
            RAISE EXCEPTION 'an issue keeps when it was reported' USING ERRCODE = '42501';
        END IF;
        IF NEW.is_archived IS DISTINCT FROM OLD.is_archived THEN
            RAISE EXCEPTION 'only managers archive an issue' USING ERRCODE = '42501';
        END IF;
    ELSIF lower(OLD.status) = 'completed' THEN
        IF auth.instant_changed(NEW.date, OLD.date) OR auth.instant_changed(NEW.start_time, OLD.start_time) THEN
            RAISE EXCEPTION 'a completed maintenance keeps its dates' USING ERRCODE = '42501';
        END IF;
        -- completing it again stamps the end now (in UTC or the firm's clock time)
        IF auth.instant_changed(NEW.end_time, OLD.end_time)
           AND NOT (lower(NEW.status) = 'completed' AND NEW.end_time BETWEEN now() - slack
                                                                     AND now() + interval '3 hours' + slack) THEN
            RAISE EXCEPTION 'a completed maintenance keeps its dates' USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER issues_guard_technician_record BEFORE UPDATE ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.guard_technician_record();
CREATE TRIGGER maintenances_guard_technician_record BEFORE UPDATE ON public.maintenances
    FOR EACH ROW EXECUTE FUNCTION internal.guard_technician_record();
