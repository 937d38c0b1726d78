-- Starting work at an elevator is checked by the database, whichever path
-- asks for it: this month's periodic maintenance and the work on a reported
-- issue start only inside the caller's own on-site session on the elevator
-- (opened by elevator-operations startQRSession after the label's code and a
-- location check), and a periodic maintenance never on a red or yellow
-- label nor twice in the firm's month.

-- Whether the signed-in user (any role) holds a live session on the elevator.
CREATE OR REPLACE FUNCTION auth.holds_qr_session(p_elevator_id text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT auth.uid() IS NOT NULL AND EXISTS (
        SELECT 1 FROM public.qr_sessions s
        WHERE s.user_id = auth.uid() AND s.elevator_id = p_elevator_id AND s.status = 'active'
          AND s.ended_at IS NULL AND s.last_activity_at > now() - interval '8 hours')
$$;
REVOKE ALL ON FUNCTION auth.holds_qr_session(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.holds_qr_session(text) TO authenticated, service_role;

-- Why the caller may not start this month's periodic maintenance of the
-- elevator, or null. Managers work from the office: no session asked of them.
CREATE OR REPLACE FUNCTION auth.periodic_start_refusal(p_elevator_id text) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_label text;
    v_month integer := extract(month FROM now() AT TIME ZONE 'Europe/Istanbul')::integer;
    v_year integer := extract(year FROM now() AT TIME ZONE 'Europe/Istanbul')::integer;
BEGIN
    SELECT lower(coalesce(e.label_color, '')) INTO v_label FROM public.elevators e WHERE e.id = p_elevator_id;
    IF NOT FOUND THEN
        RETURN 'Asansör bulunamadı';
    END IF;
    IF v_label = 'red' THEN
        RETURN 'Kırmızı etiketli asansörlerde periyodik bakım başlatılamaz';
    END IF;
    IF v_label = 'yellow' THEN
        RETURN 'Sarı etiketli asansörlerde periyodik bakım başlatılamaz';
    END IF;
    IF NOT auth.is_manager() AND NOT auth.holds_qr_session(p_elevator_id) THEN
        RETURN 'QR oturumu geçersiz. Lütfen asansör QR kodunu tekrar tarayın.';
    END IF;
    IF EXISTS (SELECT 1 FROM public.maintenances m
               WHERE m.elevator_id = p_elevator_id AND m.is_periodic AND lower(m.status) = 'completed'
                 AND internal.periodic_year(m.maintenance_year, m.date) = v_year
                 AND internal.periodic_month(m.maintenance_month, m.date) = v_month)
       OR EXISTS (SELECT 1 FROM public.periodic_maintenance_configs c
                  WHERE c.elevator_id = p_elevator_id AND c.last_completed_month = v_month
                    AND c.last_completed_year = v_year) THEN
        RETURN 'Bu asansör için bu ay periyodik bakım zaten gerçekleştirilmiş.';
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION auth.periodic_start_refusal(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.periodic_start_refusal(text) TO authenticated, service_role;

-- Why the caller may not put a reported issue of the elevator into work, or null.
CREATE OR REPLACE FUNCTION auth.issue_start_refusal(p_elevator_id text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT CASE WHEN auth.is_manager() OR auth.holds_qr_session(p_elevator_id) THEN NULL
                ELSE 'QR oturumu geçersiz. Lütfen asansör QR kodunu tekrar tarayın.' END
$$;
REVOKE ALL ON FUNCTION auth.issue_start_refusal(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.issue_start_refusal(text) TO authenticated, service_role;

-- maintenances -------------------------------------------------------------------
-- A technician's periodic maintenance is his start at the elevator: a new
-- row, or the month's planned one (scheduled, not begun) going into work.
-- Managers plan and record periodic maintenances from the office.
CREATE OR REPLACE FUNCTION internal.guard_periodic_start() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_refusal text;
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() OR NOT NEW.is_periodic THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'INSERT' OR (OLD.status = 'scheduled' AND OLD.start_time IS NULL
                            AND NEW.status IS DISTINCT FROM OLD.status) THEN
        v_refusal := auth.periodic_start_refusal(NEW.elevator_id);
        IF v_refusal IS NOT NULL THEN
            RAISE EXCEPTION '%', v_refusal USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS maintenances_guard_periodic_start ON public.maintenances;
CREATE TRIGGER maintenances_guard_periodic_start BEFORE INSERT OR UPDATE ON public.maintenances
    FOR EACH ROW EXECUTE FUNCTION internal.guard_periodic_start();

-- The insert rule admits the staff for their own or unassigned visits as
-- before; the update rule also lets a technician inside his session take
-- over the month's planned periodic maintenance that nobody has begun, as
-- the start action does.
DROP POLICY maintenances_update ON public.maintenances;
CREATE POLICY maintenances_update ON public.maintenances FOR UPDATE TO authenticated
    USING (auth.is_my_field_work(technician_id)
           OR (auth.is_technician() AND is_periodic AND status = 'scheduled' AND start_time IS NULL
               AND auth.holds_qr_session(elevator_id)))
    WITH CHECK (auth.is_my_field_work(technician_id));

-- The start of the month's periodic maintenance as the caller: the planned
-- one of the month when nobody has begun it, else a new one. Row rules and
-- the guards above decide; the refusals carry the field screens' texts.
CREATE OR REPLACE FUNCTION logic.start_periodic_maintenance(p_elevator_id text, p_technician_name text)
RETURNS uuid
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    v_month integer := extract(month FROM now() AT TIME ZONE 'Europe/Istanbul')::integer;
    v_year integer := extract(year FROM now() AT TIME ZONE 'Europe/Istanbul')::integer;
    v_months text[] := ARRAY['Ocak', 'Şubat', 'Mart', 'Nisan', 'Mayıs', 'Haziran', 'Temmuz', 'Ağustos', 'Eylül',
                             'Ekim', 'Kasım', 'Aralık'];
    v_description text;
    v_name text;
    v_active boolean;
    v_refusal text;
    v_id uuid;
BEGIN
    IF NOT auth.is_staff() THEN
        RAISE EXCEPTION 'only staff start maintenances' USING ERRCODE = '42501';
    END IF;
    SELECT e.is_active INTO v_active FROM public.elevators e WHERE e.id = p_elevator_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Asansör bulunamadı' USING ERRCODE = 'PT404';
    END IF;
    IF NOT coalesce(v_active, false) THEN
        RAISE EXCEPTION 'Asansör aktif değil' USING ERRCODE = '42501';
    END IF;
    v_refusal := auth.periodic_start_refusal(p_elevator_id);
    IF v_refusal IS NOT NULL THEN
        RAISE EXCEPTION '%', v_refusal USING ERRCODE = '42501';
    END IF;
    SELECT coalesce(nullif(p.name, ''), nullif(p_technician_name, '')) INTO v_name
    FROM public.profiles p WHERE p.id = auth.uid();
    v_description := 'Aylık Periyodik Bakım - ' || v_months[v_month] || ' ' || v_year;

    -- one start of an elevator at a time
    PERFORM pg_advisory_xact_lock(hashtext('periodic_start:' || p_elevator_id));
    SELECT m.id INTO v_id FROM public.maintenances m
    WHERE m.elevator_id = p_elevator_id AND m.is_periodic
      AND coalesce(m.maintenance_year, extract(year FROM m.date AT TIME ZONE 'Europe/Istanbul')::integer) = v_year
      AND coalesce(m.maintenance_month, extract(month FROM m.date AT TIME ZONE 'Europe/Istanbul')::integer) = v_month
      AND m.status = 'scheduled' AND m.start_time IS NULL
    FOR UPDATE;
    IF FOUND THEN
        -- the start is written as the Turkish time stamp (UTC + 3 hours) the program writes
        UPDATE public.maintenances m SET technician_id = auth.uid(), technician_name = v_name,
            status = 'inProgress', start_time = now() + interval '3 hours',
            maintenance_type = coalesce(m.maintenance_type, 'PERIODIC'),
            maintenance_month = v_month, maintenance_year = v_year,
            description = coalesce(nullif(m.description, ''), v_description),
            checklist_json = coalesce(m.checklist_json, '[]'::jsonb),
            replaced_parts = coalesce(m.replaced_parts, '[]'::jsonb), updated_at = now()
        WHERE m.id = v_id;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Bu bakım başka bir teknisyene ait' USING ERRCODE = '42501';
        END IF;
        RETURN v_id;
    END IF;
    INSERT INTO public.maintenances (elevator_id, technician_id, technician_name, maintenance_type, status,
                                     description, is_periodic, maintenance_month, maintenance_year, checklist_json,
                                     replaced_parts, start_time)
    VALUES (p_elevator_id, auth.uid(), v_name, 'PERIODIC', 'inProgress', v_description, true, v_month, v_year,
            '[]'::jsonb, '[]'::jsonb, now() + interval '3 hours')
    RETURNING id INTO v_id;
    INSERT INTO public.periodic_maintenance_configs (elevator_id) VALUES (p_elevator_id)
    ON CONFLICT (elevator_id) DO NOTHING;
    RETURN v_id;
END
$$;

-- issues -------------------------------------------------------------------------
-- A technician puts a reported issue into work only inside his session on
-- its elevator; the rest of the issue's workflow (pause, resume, submit) is
-- not tied to the session.
CREATE OR REPLACE FUNCTION internal.guard_issue_start() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_refusal text;
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() THEN
        RETURN NEW;
    END IF;
    IF OLD.status = 'reported' AND NEW.status = 'inProgress' THEN
        v_refusal := auth.issue_start_refusal(NEW.elevator_id);
        IF v_refusal IS NOT NULL THEN
            RAISE EXCEPTION '%', v_refusal USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS issues_guard_start ON public.issues;
CREATE TRIGGER issues_guard_start BEFORE UPDATE ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.guard_issue_start();

-- system_configurations ----------------------------------------------------------
-- The QR distance is whole metres from 100 to 5000 (a number or its text),
-- whichever path writes it.
CREATE OR REPLACE FUNCTION internal.guard_qr_distance() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_text text;
BEGIN
    IF NEW.key IS DISTINCT FROM 'qr_location_max_distance_meters' THEN
        RETURN NEW;
    END IF;
    IF jsonb_typeof(NEW.value) = 'number' OR jsonb_typeof(NEW.value) = 'string' THEN
        v_text := btrim(NEW.value #>> '{}');
    END IF;
    IF v_text IS NULL OR v_text !~ '^[0-9]{1,9}(\.0+)?$' OR v_text::numeric < 100 OR v_text::numeric > 5000 THEN
        RAISE EXCEPTION 'QR mesafesi 100 ile 5000 metre arasında tam sayı olmalıdır' USING ERRCODE = '23514';
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS system_configurations_guard_qr_distance ON public.system_configurations;
CREATE TRIGGER system_configurations_guard_qr_distance BEFORE INSERT OR UPDATE ON public.system_configurations
    FOR EACH ROW EXECUTE FUNCTION internal.guard_qr_distance();
