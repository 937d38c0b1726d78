-- The firm's records of what happened and how an elevator is kept (contract
-- changes, the status history, periodic configurations) are written by the
-- firm's own procedures and actions, each checking the caller's right on the
-- record it writes; no lower role writes them through the table interface.
-- Managers keep their direct writes, in their own name.

SET LOCAL client_min_messages = warning;

-- contract_changes ---------------------------------------------------------------
DROP POLICY contract_changes_insert ON public.contract_changes;
CREATE POLICY contract_changes_insert ON public.contract_changes FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager() AND created_by = auth.uid());
DROP POLICY contract_changes_technician_types ON public.contract_changes;

-- One change of a contract in the caller's name. A manager records any; a
-- technician only the elevator he added outside the contract to a building
-- of which he is the primary technician, once, described as it is stored.
CREATE FUNCTION public.record_contract_change(contract_id uuid, change_type text, change_details jsonb)
RETURNS uuid
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_building uuid;
    v_elevator public.elevators%ROWTYPE;
    v_details jsonb := coalesce(record_contract_change.change_details, '{}'::jsonb);
    v_id uuid;
BEGIN
    IF NOT auth.is_staff() THEN
        RAISE EXCEPTION 'only the firm records contract changes' USING ERRCODE = '42501';
    END IF;
    IF jsonb_typeof(v_details) IS DISTINCT FROM 'object' OR coalesce(btrim(record_contract_change.change_type), '') = '' THEN
        RAISE EXCEPTION 'a change needs a type and details as an object' USING ERRCODE = '22023';
    END IF;
    SELECT c.building_id INTO v_building FROM public.contracts c WHERE c.id = record_contract_change.contract_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Sözleşme bulunamadı' USING ERRCODE = 'PT404';
    END IF;
    IF NOT auth.is_manager() THEN
        IF record_contract_change.change_type IS DISTINCT FROM 'elevator_added_outside_contract'
           OR NOT auth.is_primary_technician_of(v_building::text) THEN
            RAISE EXCEPTION 'a technician records only an elevator he added to his building' USING ERRCODE = '42501';
        END IF;
        SELECT * INTO v_elevator FROM public.elevators e WHERE e.id = v_details ->> 'elevator_id';
        IF NOT FOUND OR v_elevator.building_id IS DISTINCT FROM v_building THEN
            RAISE EXCEPTION 'the elevator is not in the contract''s building' USING ERRCODE = '42501';
        END IF;
        IF EXISTS (SELECT 1 FROM public.contract_changes ch
                   WHERE ch.contract_id = record_contract_change.contract_id
                     AND ch.change_type = 'elevator_added_outside_contract'
                     AND ch.change_details ->> 'elevator_id' = v_elevator.id) THEN
            RAISE EXCEPTION 'the elevator''s addition is recorded already' USING ERRCODE = '23505';
        END IF;
        v_details := jsonb_build_object('elevator_id', v_elevator.id, 'elevator_manufacturer', v_elevator.manufacturer,
                                        'elevator_model', v_elevator.model, 'elevator_serial', v_elevator.serial_number)
            || CASE WHEN v_details ? 'block_id' THEN jsonb_build_object('block_id', v_elevator.block_id) ELSE '{}' END
            || CASE WHEN v_details ? 'building_id' THEN jsonb_build_object('building_id', v_elevator.building_id)
                    ELSE '{}' END;
    END IF;
    INSERT INTO public.contract_changes AS ch (contract_id, change_type, change_details, created_by)
    VALUES (record_contract_change.contract_id, record_contract_change.change_type, v_details, auth.uid())
    RETURNING ch.id INTO v_id;
    RETURN v_id;
END
$$;
REVOKE ALL ON FUNCTION public.record_contract_change(uuid, text, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.record_contract_change(uuid, text, jsonb) TO authenticated, service_role;

-- The log of a building handed to another customer, on each of the
-- building's contracts, for customer-operations logContractTransferChanges
-- (in the caller's transaction): managers and the building's primary
-- technician; the performer is the caller (the log's guard says so too).
CREATE FUNCTION logic.log_customer_transfer(p_building uuid, p_details jsonb) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_count integer;
BEGIN
    IF NOT (auth.is_manager() OR auth.is_primary_technician_of(p_building::text)) THEN
        RAISE EXCEPTION 'only managers log building manager changes' USING ERRCODE = '42501';
    END IF;
    INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_by)
    SELECT c.id, 'customer_transfer', coalesce(p_details, '{}'::jsonb) || jsonb_build_object('building_id', p_building::text),
           auth.uid()
    FROM public.contracts c WHERE c.building_id = p_building;
    GET DIAGNOSTICS v_count = ROW_COUNT;
    RETURN v_count;
END
$$;
REVOKE ALL ON FUNCTION logic.log_customer_transfer(uuid, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION logic.log_customer_transfer(uuid, jsonb) TO authenticated, service_role;

-- entity_status_history --------------------------------------------------------------
DROP POLICY entity_status_history_insert ON public.entity_status_history;
CREATE POLICY entity_status_history_insert ON public.entity_status_history FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager());

-- One activation or deactivation in the caller's name, for customer-operations
-- recordEntityStatusChange (in the caller's transaction): managers record any;
-- a building's primary technician the customers of the hand-over he makes.
CREATE FUNCTION logic.record_status_change(p_entity_id text, p_entity_type text, p_entity_name text,
                                           p_previous_status text, p_new_status text, p_previous_is_active boolean,
                                           p_new_is_active boolean, p_notes text, p_changed_fields jsonb)
RETURNS uuid
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_id uuid;
BEGIN
    IF NOT (auth.is_manager()
            OR (p_entity_type = 'customer' AND auth.is_customer_of_my_hand_over(p_entity_id))) THEN
        RAISE EXCEPTION 'only managers record this status change' USING ERRCODE = '42501';
    END IF;
    INSERT INTO public.entity_status_history AS h (entity_id, entity_type, entity_name, previous_status, new_status,
                                                   previous_is_active, new_is_active, notes, changed_fields,
                                                   changed_by, metadata)
    VALUES (p_entity_id, p_entity_type, p_entity_name, p_previous_status, p_new_status, p_previous_is_active,
            p_new_is_active, p_notes, p_changed_fields, (SELECT p.id FROM public.profiles p WHERE p.id = auth.uid()),
            '{"source": "program"}'::jsonb)
    RETURNING h.id INTO v_id;
    RETURN v_id;
END
$$;
REVOKE ALL ON FUNCTION logic.record_status_change(text, text, text, text, text, boolean, boolean, text, jsonb)
    FROM PUBLIC;
GRANT EXECUTE ON FUNCTION logic.record_status_change(text, text, text, text, text, boolean, boolean, text, jsonb)
    TO authenticated, service_role;

-- periodic_maintenance_configs -----------------------------------------------------
DROP POLICY periodic_maintenance_configs_insert ON public.periodic_maintenance_configs;
CREATE POLICY periodic_maintenance_configs_insert ON public.periodic_maintenance_configs FOR INSERT
    TO authenticated WITH CHECK (auth.is_manager());

-- An elevator's periodic configuration, opened as the firm opens it (active,
-- nothing done yet) when it has none: by managers, and by a technician for
-- the elevators of his buildings or the one he holds a QR session on.
CREATE FUNCTION public.setup_periodic_maintenance(elevator_id text) RETURNS SETOF public.periodic_maintenance_configs
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_building uuid;
BEGIN
    SELECT e.building_id INTO v_building FROM public.elevators e WHERE e.id = setup_periodic_maintenance.elevator_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Asansör bulunamadı' USING ERRCODE = 'PT404';
    END IF;
    IF NOT (auth.is_manager()
            OR (auth.is_technician()
                AND (auth.holds_qr_session(setup_periodic_maintenance.elevator_id)
                     OR v_building IN (SELECT auth.my_technician_building_ids())))) THEN
        RAISE EXCEPTION 'only managers and the elevator''s technicians set up its periodic maintenance'
            USING ERRCODE = '42501';
    END IF;
    INSERT INTO public.periodic_maintenance_configs AS c (elevator_id, is_active)
    VALUES (setup_periodic_maintenance.elevator_id, true)
    ON CONFLICT ON CONSTRAINT periodic_maintenance_configs_elevator_id_key DO NOTHING;
    RETURN QUERY SELECT * FROM public.periodic_maintenance_configs c WHERE c.elevator_id = setup_periodic_maintenance.elevator_id;
END
$$;
REVOKE ALL ON FUNCTION public.setup_periodic_maintenance(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.setup_periodic_maintenance(text) TO authenticated, service_role;

-- A periodic start opens the configuration it finds missing through the same step.
SELECT internal.mend_function('logic.start_periodic_maintenance(text, text)',
    'INSERT INTO public.periodic_maintenance_configs (elevator_id) VALUES (p_elevator_id)
    ON CONFLICT (elevator_id) DO NOTHING;',
    'PERFORM public.setup_periodic_maintenance(p_elevator_id);');
