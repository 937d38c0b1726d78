-- A caller learns nothing of a record or an account he may not see: the
-- answer for it is the answer for an id that names nothing.

SET LOCAL client_min_messages = warning;

-- Only managers and technicians set up an elevator's periodic maintenance:
-- anybody else is refused before the elevator is looked up, so the refusal
-- is the same whether it exists or not (the staff read every elevator).
CREATE OR REPLACE FUNCTION public.setup_periodic_maintenance(elevator_id text)
RETURNS SETOF public.periodic_maintenance_configs
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_building uuid;
BEGIN
    IF NOT (auth.is_manager() OR auth.is_technician()) THEN
        RAISE EXCEPTION 'only managers and the elevator''s technicians set up its periodic maintenance'
            USING ERRCODE = '42501';
    END IF;
    SELECT e.building_id INTO v_building FROM public.elevators e WHERE e.id = setup_periodic_maintenance.elevator_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Asansör bulunamadı' USING ERRCODE = 'PT404';
    END IF;
    IF NOT (auth.is_manager()
            OR (auth.holds_qr_session(setup_periodic_maintenance.elevator_id)
                OR v_building IN (SELECT auth.my_technician_building_ids()))) THEN
        RAISE EXCEPTION 'only managers and the elevator''s technicians set up its periodic maintenance'
            USING ERRCODE = '42501';
    END IF;
    INSERT INTO public.periodic_maintenance_configs AS c (elevator_id, is_active)
    VALUES (setup_periodic_maintenance.elevator_id, true)
    ON CONFLICT ON CONSTRAINT periodic_maintenance_configs_elevator_id_key DO NOTHING;
    RETURN QUERY SELECT * FROM public.periodic_maintenance_configs c WHERE c.elevator_id = setup_periodic_maintenance.elevator_id;
END
$$;

-- Whether a notice may go to a user: a user the caller may not see (the row
-- rules of profiles) is answered as one that does not exist.
CREATE OR REPLACE FUNCTION public.should_send_notification(p_user_id uuid, p_notification_type text,
                                                           p_channel text DEFAULT 'push') RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    type_name text := regexp_replace(coalesce(p_notification_type, ''), '^NotificationType\.', '');
    channel text := lower(coalesce(p_channel, 'push'));
    switch jsonb;
BEGIN
    IF auth.uid() IS NULL AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'sign in first' USING ERRCODE = '42501';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.profiles p
                   WHERE p.id = p_user_id AND p.is_active
                     AND (auth.role() = 'service_role' OR auth.is_staff() OR p.id = auth.uid()
                          OR (auth.is_building_manager()
                              AND (p.role = 'manager'
                                   OR (p.role = 'technician' AND auth.is_technician_of_my_buildings(p.id)))))) THEN
        RETURN false;
    END IF;
    SELECT value INTO switch FROM public.system_configurations WHERE key = channel || '_notifications_enabled';
    IF switch IS NOT NULL AND NOT logic.config_switch(switch) THEN
        RETURN false;
    END IF;
    switch := NULL;
    SELECT value INTO switch FROM public.system_configurations WHERE key = channel || '_' || type_name || '_enabled';
    IF switch IS NOT NULL AND NOT logic.config_switch(switch) THEN
        RETURN false;
    END IF;
    RETURN true;
END
$$;
