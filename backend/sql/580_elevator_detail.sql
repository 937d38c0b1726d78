-- The elevator detail's changes: who may change which data of an elevator,
-- the on-site session a technician's change needs, and the photo gallery's
-- limits, the same on the table interface and in the edge actions.

-- qr_sessions ------------------------------------------------------------------
-- A technician's on-site session on one elevator, opened by scanning its
-- label. It lapses after 8 hours without activity.
CREATE TABLE IF NOT EXISTS public.qr_sessions (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id uuid NOT NULL,
    elevator_id text NOT NULL,
    status text NOT NULL DEFAULT 'active',
    started_at timestamptz NOT NULL DEFAULT now(),
    last_activity_at timestamptz NOT NULL DEFAULT now(),
    ended_at timestamptz,
    device_info jsonb,
    entry_location jsonb,
    qr_validation_id text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT qr_sessions_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE CASCADE,
    CONSTRAINT qr_sessions_elevator_id_fkey FOREIGN KEY (elevator_id) REFERENCES public.elevators (id) ON DELETE CASCADE,
    CONSTRAINT qr_sessions_status_check CHECK (status IN ('active', 'ended'))
);
CREATE INDEX IF NOT EXISTS qr_sessions_user_idx ON public.qr_sessions (user_id, status);

ALTER TABLE public.qr_sessions ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.qr_sessions TO authenticated;
GRANT ALL ON public.qr_sessions TO service_role;
-- Sessions are opened and ended by the edge actions only.
CREATE POLICY qr_sessions_select ON public.qr_sessions FOR SELECT TO authenticated
    USING (auth.is_manager() OR user_id = auth.uid());

-- Whether the signed-in technician holds a live session on the elevator.
CREATE OR REPLACE FUNCTION auth.in_my_qr_session(p_elevator_id text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT auth.is_technician() AND EXISTS (
        SELECT 1 FROM public.qr_sessions s
        WHERE s.user_id = auth.uid() AND s.elevator_id = p_elevator_id AND s.status = 'active'
          AND s.ended_at IS NULL AND s.last_activity_at > now() - interval '8 hours')
$$;
REVOKE ALL ON FUNCTION auth.in_my_qr_session(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.in_my_qr_session(text) TO authenticated, service_role;

-- elevators --------------------------------------------------------------------
-- Managers change any elevator. A technician changes the registry and
-- technical data of an elevator only inside his own session on it (never its
-- fee, months, fee policy, inclusion, warranty, status or building), places
-- any elevator in a block and records its last maintenance. Building managers change none (row rule).
CREATE OR REPLACE FUNCTION internal.guard_elevator_update() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_changed text[];
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() THEN
        RETURN NEW;
    END IF;
    SELECT array_agg(n.key) INTO v_changed
    FROM jsonb_each(to_jsonb(NEW)) n
    WHERE n.key <> 'updated_at' AND n.value IS DISTINCT FROM (to_jsonb(OLD) -> n.key);
    IF v_changed IS NULL THEN
        RETURN NEW;
    END IF;
    IF NOT auth.is_technician() THEN
        RAISE EXCEPTION 'only the firm changes an elevator' USING ERRCODE = '42501';
    END IF;
    IF 'block_id' = ANY (v_changed) AND v_changed <@ ARRAY['block_id', 'block_name', 'custom_label'] THEN
        RETURN NEW;
    END IF;
    -- the field work records when the elevator was last maintained
    IF v_changed <@ ARRAY['last_maintenance_date', 'last_inspection_date'] THEN
        RETURN NEW;
    END IF;
    IF NOT v_changed <@ ARRAY['custom_label', 'name', 'serial_number', 'manufacturer', 'model', 'capacity_kg',
                              'floors_served', 'elevator_type', 'label_color', 'technical_specifications'] THEN
        RAISE EXCEPTION 'technicians change only the technical data of an elevator' USING ERRCODE = '42501';
    END IF;
    IF NOT auth.in_my_qr_session(NEW.id) THEN
        RAISE EXCEPTION 'a technician changes an elevator only inside his QR session for it' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS elevators_guard_update ON public.elevators;
CREATE TRIGGER elevators_guard_update BEFORE UPDATE ON public.elevators
    FOR EACH ROW EXECUTE FUNCTION internal.guard_elevator_update();

-- elevator photos ------------------------------------------------------------------
-- At most five photos in an elevator's gallery, each of at most 5 MiB, added
-- by the firm's staff in their own name; a technician changes or removes only
-- the photos he uploaded, managers any.
CREATE OR REPLACE FUNCTION internal.guard_elevator_photo() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.file_size IS NOT NULL AND NEW.file_size > 5242880 THEN
        RAISE EXCEPTION 'Fotoğraf boyutu çok büyük (maksimum 5MB)' USING ERRCODE = '23514';
    END IF;
    IF TG_OP = 'INSERT' AND NEW.deleted_at IS NULL THEN
        -- one gallery fills at a time, so two uploads cannot both take the fifth place
        PERFORM pg_advisory_xact_lock(hashtext('elevator_photos:' || NEW.elevator_id));
        IF (SELECT count(*) FROM public.elevator_photos p
            WHERE p.elevator_id = NEW.elevator_id AND p.deleted_at IS NULL) >= 5 THEN
            RAISE EXCEPTION 'Maksimum fotoğraf sayısına ulaşıldı (5). Lütfen önce bir fotoğraf silin.'
                USING ERRCODE = '23514';
        END IF;
    END IF;
    IF current_user IN ('anon', 'authenticated') AND TG_OP = 'INSERT'
            AND NEW.uploaded_by IS DISTINCT FROM auth.uid() THEN
        RAISE EXCEPTION 'a photo is uploaded in the name of the signed-in user' USING ERRCODE = '42501';
    END IF;
    IF current_user IN ('anon', 'authenticated') AND TG_OP = 'UPDATE' AND (
            NEW.elevator_id IS DISTINCT FROM OLD.elevator_id OR NEW.uploaded_by IS DISTINCT FROM OLD.uploaded_by
            OR NEW.photo_url IS DISTINCT FROM OLD.photo_url) THEN
        RAISE EXCEPTION 'a photo stays where and whose it is' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS elevator_photos_guard ON public.elevator_photos;
CREATE TRIGGER elevator_photos_guard BEFORE INSERT OR UPDATE ON public.elevator_photos
    FOR EACH ROW EXECUTE FUNCTION internal.guard_elevator_photo();

DROP POLICY elevator_photos_update ON public.elevator_photos;
CREATE POLICY elevator_photos_update ON public.elevator_photos FOR UPDATE TO authenticated
    USING (auth.is_manager() OR (auth.is_technician() AND uploaded_by = auth.uid()))
    WITH CHECK (auth.is_manager() OR (auth.is_technician() AND uploaded_by = auth.uid()));

-- The gallery's files: public to read (the program loads them by address);
-- staff add them, managers remove them.
INSERT INTO storage.buckets (id, name, public) VALUES ('elevator-photos', 'elevator-photos', true)
    ON CONFLICT (id) DO NOTHING;
CREATE POLICY elevator_photos_files_select ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id = 'elevator-photos');
CREATE POLICY elevator_photos_files_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (bucket_id = 'elevator-photos' AND auth.is_staff());
CREATE POLICY elevator_photos_files_delete ON storage.objects FOR DELETE TO authenticated
    USING (bucket_id = 'elevator-photos' AND auth.is_manager());
