-- The technician's resolution of an issue, held by the database on every path
-- (the submission procedure, issue-operations and a direct table write all run
-- as the caller):
-- * the moment the issue went into work is kept by the database itself;
-- * a resolution is submitted only by the issue's technician (an unassigned
--   issue becomes his), and only at the building when the building is located
--   (a valid location check of his at the elevator in the last 15 minutes);
-- * the technician's name written on the issue is the signed-in user's own,
--   and its start and end times lie within the work and the present (device
--   clocks drift, and the field stamps run in UTC or UTC + 3 hours);
-- * going back into work from a pause takes the paused work over as the
--   current work, so later saves are what the next opening restores.
ALTER TABLE public.issues ADD COLUMN IF NOT EXISTS work_started_at timestamptz;

CREATE OR REPLACE FUNCTION internal.guard_issue_resolution() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    slack constant interval := interval '10 minutes';
    latest timestamptz := now() + interval '3 hours' + interval '10 minutes';
    lat double precision;
    lng double precision;
    my_name text;
BEGIN
    IF NEW.status = 'inProgress' AND OLD.status IS DISTINCT FROM 'inProgress' THEN
        NEW.work_started_at := now();
        IF OLD.status = 'paused' AND OLD.paused_checklist_state IS NOT NULL
           AND NEW.paused_checklist_state IS NOT DISTINCT FROM OLD.paused_checklist_state THEN
            NEW.current_checklist_state := OLD.paused_checklist_state;
            NEW.paused_checklist_state := NULL;
        END IF;
    END IF;
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() THEN
        RETURN NEW;
    END IF;
    IF NEW.status = 'PendingApproval' AND OLD.status IS DISTINCT FROM 'PendingApproval' THEN
        IF OLD.technician_id IS NOT NULL AND OLD.technician_id IS DISTINCT FROM auth.uid() THEN
            RAISE EXCEPTION 'Bu arıza size atanmamış' USING ERRCODE = '42501';
        END IF;
        NEW.technician_id := coalesce(NEW.technician_id, auth.uid());
        SELECT b.latitude, b.longitude INTO lat, lng
        FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id WHERE e.id = NEW.elevator_id;
        IF lat > 0.5 AND lng > 0.5 AND NOT EXISTS (
            SELECT 1 FROM public.qr_location_events v
            WHERE v.user_id = auth.uid() AND v.elevator_id = NEW.elevator_id AND v.is_valid
              AND v.created_at > now() - interval '15 minutes') THEN
            RAISE EXCEPTION 'Arıza çözümü için binada konum doğrulaması gerekiyor' USING ERRCODE = '42501';
        END IF;
    END IF;
    -- the technician fields of a submitted resolution, by the procedure or written after it
    IF NEW.status = 'PendingApproval' THEN
        IF NEW.technician_name IS NOT NULL AND NEW.technician_name IS DISTINCT FROM OLD.technician_name THEN
            SELECT p.name INTO my_name FROM public.profiles p WHERE p.id = auth.uid();
            IF NEW.technician_name IS DISTINCT FROM my_name THEN
                RAISE EXCEPTION 'technician_name is the signed-in technician''s own name' USING ERRCODE = '42501';
            END IF;
        END IF;
        IF NEW.end_time IS NOT NULL AND NEW.end_time IS DISTINCT FROM OLD.end_time
           AND (NEW.end_time < now() - slack OR NEW.end_time > latest) THEN
            RAISE EXCEPTION 'end_time is not the time of the submission' USING ERRCODE = '22023';
        END IF;
        IF NEW.start_time IS NOT NULL AND NEW.start_time IS DISTINCT FROM OLD.start_time
           AND (NEW.start_time > latest
                OR NEW.start_time < coalesce(NEW.work_started_at, NEW.reported_at, now()) - slack
                OR NEW.start_time > coalesce(NEW.end_time, latest)) THEN
            RAISE EXCEPTION 'start_time lies outside the work on the issue' USING ERRCODE = '22023';
        END IF;
    END IF;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS issues_guard_resolution ON public.issues;
CREATE TRIGGER issues_guard_resolution BEFORE UPDATE ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.guard_issue_resolution();

-- The submission as before, with the refusal of someone else's issue said
-- plainly (the row rule would only hide it) and the name taken from the
-- caller's profile when none is given.
CREATE OR REPLACE FUNCTION public.submit_issue_for_approval_rpc(p_issue_id uuid, p_resolution_notes text DEFAULT NULL,
                                                                p_replaced_parts_notes text DEFAULT NULL,
                                                                p_images text[] DEFAULT NULL,
                                                                p_checklist_items text DEFAULT NULL,
                                                                p_elevator_id text DEFAULT NULL,
                                                                p_building_name text DEFAULT NULL,
                                                                p_end_time timestamptz DEFAULT NULL,
                                                                p_start_time timestamptz DEFAULT NULL,
                                                                p_technician_name text DEFAULT NULL) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    checklist jsonb;
    stored jsonb;
    assigned uuid;
    own_name text;
BEGIN
    IF NOT auth.is_staff() THEN
        RAISE EXCEPTION 'only staff submit resolutions' USING ERRCODE = '42501';
    END IF;
    IF p_checklist_items IS NOT NULL AND btrim(p_checklist_items) <> '' THEN
        BEGIN
            checklist := p_checklist_items::jsonb;
        EXCEPTION WHEN others THEN
            RAISE EXCEPTION 'p_checklist_items is not JSON' USING ERRCODE = '22023';
        END;
        IF jsonb_typeof(checklist) <> 'array' THEN
            RAISE EXCEPTION 'p_checklist_items must be a list' USING ERRCODE = '22023';
        END IF;
    END IF;
    SELECT i.technician_id INTO assigned FROM public.issues i WHERE i.id = p_issue_id;
    IF NOT auth.is_manager() AND assigned IS NOT NULL AND assigned IS DISTINCT FROM auth.uid() THEN
        RAISE EXCEPTION 'Bu arıza size atanmamış' USING ERRCODE = '42501';
    END IF;
    IF NOT auth.is_manager() THEN
        SELECT p.name INTO own_name FROM public.profiles p WHERE p.id = auth.uid();
    END IF;
    UPDATE public.issues i SET
        status = 'PendingApproval',
        resolution_notes = coalesce(p_resolution_notes, i.resolution_notes),
        replaced_parts_notes = coalesce(p_replaced_parts_notes, i.replaced_parts_notes),
        images = coalesce(p_images, i.images),
        checklist_items = coalesce(checklist, i.checklist_items),
        building_name = coalesce(p_building_name, i.building_name),
        end_time = coalesce(p_end_time, i.end_time),
        start_time = coalesce(p_start_time, i.start_time),
        technician_name = coalesce(p_technician_name, own_name, i.technician_name),
        updated_at = now()
    WHERE i.id = p_issue_id AND (p_elevator_id IS NULL OR i.elevator_id = p_elevator_id)
    RETURNING to_jsonb(i.*) INTO stored;
    IF stored IS NULL THEN
        RAISE EXCEPTION 'issue % not found', p_issue_id USING ERRCODE = 'PT404';
    END IF;
    RETURN stored;
END
$$;
