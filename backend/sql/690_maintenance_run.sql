-- The running maintenance and its completion.

-- A completed visit never goes back to running or paused, and a technician
-- completes a visit only with a fresh location check at its building when the
-- building has coordinates: the same rules as maintenance-operations, for the
-- table path.
CREATE OR REPLACE FUNCTION internal.guard_maintenance_run() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    lat double precision;
    lng double precision;
BEGIN
    IF OLD.status = 'completed' AND NEW.status IN ('inProgress', 'paused', 'assigned', 'scheduled') THEN
        RAISE EXCEPTION 'a completed maintenance cannot be reopened' USING ERRCODE = '42501';
    END IF;
    IF NEW.status = 'completed' AND OLD.status IS DISTINCT FROM 'completed' AND auth.is_technician() THEN
        SELECT b.latitude, b.longitude INTO lat, lng
        FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id WHERE e.id = NEW.elevator_id;
        IF lat > 0.5 AND lng > 0.5 AND NOT EXISTS (
            SELECT 1 FROM public.qr_location_events v
            WHERE v.user_id = auth.uid() AND v.elevator_id = NEW.elevator_id AND v.is_valid
              AND v.created_at > now() - interval '15 minutes') THEN
            RAISE EXCEPTION 'no location check at the building for this completion' USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER maintenances_guard_run BEFORE UPDATE ON public.maintenances
    FOR EACH ROW EXECUTE FUNCTION internal.guard_maintenance_run();

-- The note a completion writes carries the completion's key: a retry after a
-- failure finds the note of the first attempt instead of writing a second.
ALTER TABLE public.technician_notes ADD COLUMN IF NOT EXISTS completion_key text;
CREATE UNIQUE INDEX IF NOT EXISTS technician_notes_completion_key_idx
    ON public.technician_notes (completion_key) WHERE completion_key IS NOT NULL;

-- The issue a completion writes is keyed by the id the program gives it: a
-- retry with the same id answers the stored issue of the same maintenance.
CREATE OR REPLACE FUNCTION public.create_issue_from_maintenance(issue_data jsonb, maintenance_id uuid,
                                                                link_type text DEFAULT 'issue_detected') RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    stored jsonb;
BEGIN
    IF NOT auth.is_staff() THEN
        RAISE EXCEPTION 'only staff report issues' USING ERRCODE = '42501';
    END IF;
    IF $3 NOT IN ('issue_detected', 'repair', 'verification') THEN
        RAISE EXCEPTION 'unknown link type: %', $3 USING ERRCODE = '22023';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.maintenances m WHERE m.id = $2) THEN
        RAISE EXCEPTION 'maintenance % not found', $2 USING ERRCODE = 'PT404';
    END IF;
    IF $1 ? 'id' AND ($1 ->> 'id') <> '' THEN
        SELECT to_jsonb(i) INTO stored FROM public.issues i
        WHERE i.id::text = $1 ->> 'id' AND i.detected_during_maintenance_id = $2;
        IF stored IS NOT NULL THEN
            RETURN stored;
        END IF;
    END IF;
    stored := logic.insert_issue_row($1 || jsonb_build_object('detected_during_maintenance_id', $2));
    INSERT INTO public.issue_maintenance_links (issue_id, maintenance_id, link_type, created_by)
    VALUES ((stored ->> 'id')::uuid, $2, $3, auth.uid());
    RETURN stored;
END
$$;
