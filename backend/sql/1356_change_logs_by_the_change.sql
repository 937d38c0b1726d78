-- A change log is written by the change: the hand-over of a building to
-- another customer writes its log on the building's contracts in the move
-- itself (public.transfer_building_atomic, which the reassignment runs), so
-- the program's later log request only confirms what the move wrote, and
-- nothing is logged for a hand-over the caller never made. A status entry
-- recorded by an action stands for the transition the record is in now and
-- follows the history's last entry of it; an elevator recorded as added
-- outside a contract came after the contract.

CREATE OR REPLACE FUNCTION public.transfer_building_atomic(building_id text, from_customer_id text, to_customer_id text)
 RETURNS jsonb
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
#variable_conflict use_column
DECLARE
    v_building uuid;
    v_from uuid;
    v_to uuid;
    v_refusal jsonb;
    v_manager uuid;
    v_name text;
    v_to_role text;
    v_to_name text;
    v_to_phone text;
    v_logged integer;
BEGIN
    SELECT t.building, t.giver, t.receiver, t.refusal INTO v_building, v_from, v_to, v_refusal
    FROM internal.transfer_ids('buildings', transfer_building_atomic.building_id, transfer_building_atomic.from_customer_id,
                               transfer_building_atomic.to_customer_id) t;
    IF v_refusal IS NOT NULL THEN
        RETURN v_refusal;
    END IF;

    SELECT b.manager_id, b.name INTO v_manager, v_name FROM public.buildings b WHERE b.id = v_building FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Building not found');
    END IF;
    IF v_manager IS DISTINCT FROM v_from THEN
        RETURN jsonb_build_object('success', false, 'error', 'The building does not belong to the giving customer');
    END IF;
    IF v_from = v_to THEN
        RETURN jsonb_build_object('success', true, 'building_id', v_building, 'moved', false);
    END IF;

    SELECT p.role, p.name, p.phone INTO v_to_role, v_to_name, v_to_phone
    FROM public.profiles p WHERE p.id = v_to FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Receiving customer not found');
    END IF;
    IF v_to_role <> 'buildingManager' THEN
        RETURN jsonb_build_object('success', false, 'error', 'The receiving account is not a customer');
    END IF;

    UPDATE public.buildings b SET manager_id = v_to, updated_at = now() WHERE b.id = v_building;
    UPDATE public.profiles p
    SET building_ids = array_remove(p.building_ids, v_building::text), updated_at = now()
    WHERE p.id = v_from;
    UPDATE public.profiles p
    SET building_ids = CASE WHEN v_building::text = ANY (p.building_ids) THEN p.building_ids
                            ELSE array_append(p.building_ids, v_building::text) END,
        updated_at = now()
    WHERE p.id = v_to;
    UPDATE public.elevators e
    SET manager_name = v_to_name, manager_contact = v_to_phone, updated_at = now()
    WHERE e.building_id = v_building;

    -- the hand-over's log on each of the building's contracts, written by the move itself
    INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_by)
    SELECT c.id, 'customer_transfer',
           jsonb_build_object('building_id', v_building::text, 'building_name', v_name,
                              'old_customer_id', v_from::text, 'old_customer_name', coalesce(o.name, ''),
                              'old_customer_code', coalesce(o.customer_code, ''),
                              'new_customer_id', v_to::text, 'new_customer_name', coalesce(v_to_name, ''),
                              'new_customer_code', coalesce((SELECT n.customer_code FROM public.profiles n
                                                             WHERE n.id = v_to), ''),
                              'performed_by_id', coalesce(auth.uid()::text, ''),
                              'performed_by_name', coalesce((SELECT p.name FROM public.profiles p
                                                             WHERE p.id = auth.uid()), ''),
                              'transfer_reason', coalesce(nullif(btrim(current_setting('qorin.transfer_reason', true)), ''),
                                                          '')),
           (SELECT p.id FROM public.profiles p WHERE p.id = auth.uid())
    FROM public.contracts c LEFT JOIN public.profiles o ON o.id = v_from
    WHERE c.building_id = v_building;
    GET DIAGNOSTICS v_logged = ROW_COUNT;

    RETURN jsonb_build_object('success', true, 'building_id', v_building, 'building_name', v_name,
                              'from_customer_id', v_from, 'to_customer_id', v_to, 'moved', true,
                              'logged_changes', v_logged);
END
$function$;

CREATE OR REPLACE FUNCTION public.reassign_building_manager(building_id text, from_customer_id text, to_customer_id text, transfer_reason text DEFAULT NULL::text)
 RETURNS jsonb
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
#variable_conflict use_column
DECLARE
    v_move jsonb;
    v_contracts jsonb;
    v_building uuid;
    v_from uuid;
    v_to uuid;
    v_building_name text;
    v_old public.profiles%ROWTYPE;
    v_new public.profiles%ROWTYPE;
    v_performer text;
    v_logged integer;
    v_new_count integer;
    v_old_count integer;
    v_new_was_active boolean;
    v_activated boolean := false;
    v_deactivated boolean := false;
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role'
       AND NOT auth.is_primary_technician_of(building_id) THEN
        RETURN jsonb_build_object('success', false, 'error', 'Only managers or the building''s primary technician may reassign building managers');
    END IF;
    IF from_customer_id IS NOT DISTINCT FROM to_customer_id THEN
        RETURN jsonb_build_object('success', false, 'error', 'The old and the new customer are the same');
    END IF;

    -- The move itself checks the ids, the building's current customer and the receiving account.
    PERFORM set_config('qorin.transfer_reason', coalesce(transfer_reason, ''), true);
    v_move := public.transfer_building_atomic(building_id, from_customer_id, to_customer_id);
    PERFORM set_config('qorin.transfer_reason', '', true);
    IF (v_move->>'success')::boolean IS NOT TRUE THEN
        RETURN v_move;
    END IF;
    v_building := building_id::uuid;
    v_from := from_customer_id::uuid;
    v_to := to_customer_id::uuid;
    v_contracts := public.transfer_building_contracts(building_id, from_customer_id, to_customer_id);
    IF (v_contracts->>'success')::boolean IS NOT TRUE THEN
        RAISE EXCEPTION '%', coalesce(v_contracts->>'error', 'Contract transfer failed');
    END IF;

    SELECT b.name INTO v_building_name FROM public.buildings b WHERE b.id = v_building;
    SELECT * INTO v_old FROM public.profiles p WHERE p.id = v_from FOR UPDATE;
    SELECT * INTO v_new FROM public.profiles p WHERE p.id = v_to FOR UPDATE;
    SELECT coalesce(p.name, '') INTO v_performer FROM public.profiles p WHERE p.id = auth.uid();

    v_logged := coalesce((v_move->>'logged_changes')::integer, 0);

    -- The new customer: active unless inactive with more than one building
    -- (then he stays as he is, by the firm's rule).
    SELECT count(*) INTO v_new_count FROM public.buildings b
    WHERE b.manager_id = v_to OR b.id::text = ANY (coalesce((SELECT p.building_ids FROM public.profiles p
                                                             WHERE p.id = v_to), '{}'));
    v_new_was_active := coalesce(v_new.is_active, false) AND coalesce(v_new.status, '') <> 'inactive';
    IF NOT v_new_was_active AND v_new_count <= 1 THEN
        INSERT INTO public.entity_status_history (entity_id, entity_type, entity_name, previous_status, new_status,
                                                  previous_is_active, new_is_active, notes, changed_fields,
                                                  changed_by, metadata)
        VALUES (v_to::text, 'customer', coalesce(nullif(btrim(v_new.name), ''), 'Unknown Entity'),
                coalesce(nullif(v_new.status, ''), 'active'), 'active', coalesce(v_new.is_active, false), true,
                'Müşteri yeni binaya atandığı için yapı yöneticisi değişikliği sonrası otomatik olarak aktif edildi.',
                jsonb_build_object('is_active', true, 'status', 'active', 'name', v_new.name, 'email', v_new.email,
                                   'phone', v_new.phone),
                (SELECT p.id FROM public.profiles p WHERE p.id = auth.uid()),
                jsonb_build_object('source', 'manager_reassignment', 'building_id', v_building::text));
        UPDATE public.profiles p SET is_active = true, status = 'active', updated_at = now() WHERE p.id = v_to;
        v_activated := true;
    END IF;

    -- The old customer: inactive once no building is left to him.
    SELECT count(*) INTO v_old_count FROM public.buildings b
    WHERE b.manager_id = v_from OR b.id::text = ANY (coalesce((SELECT p.building_ids FROM public.profiles p
                                                               WHERE p.id = v_from), '{}'));
    IF v_old_count = 0 THEN
        INSERT INTO public.entity_status_history (entity_id, entity_type, entity_name, previous_status, new_status,
                                                  previous_is_active, new_is_active, notes, changed_fields,
                                                  changed_by, metadata)
        VALUES (v_from::text, 'customer', coalesce(nullif(btrim(v_old.name), ''), 'Unknown Entity'),
                coalesce(nullif(v_old.status, ''), 'active'), 'inactive', coalesce(v_old.is_active, true), false,
                'Müşteri başka binası olmadığı için yapı yöneticisi değişikliği sonrası otomatik olarak pasif duruma getirildi.',
                jsonb_build_object('is_active', false, 'status', 'inactive', 'name', v_old.name,
                                   'email', v_old.email, 'phone', v_old.phone),
                (SELECT p.id FROM public.profiles p WHERE p.id = auth.uid()),
                jsonb_build_object('source', 'manager_reassignment', 'building_id', v_building::text));
        UPDATE public.profiles p SET is_active = false, status = 'inactive', updated_at = now() WHERE p.id = v_from;
        v_deactivated := true;
    END IF;

    RETURN jsonb_build_object(
        'success', true, 'moved', coalesce((v_move->>'moved')::boolean, false),
        'buildingName', v_building_name,
        'contractsTransferred', coalesce((v_contracts->>'transferred_count')::integer, 0),
        'loggedChanges', v_logged,
        'newCustomer', jsonb_build_object('id', v_to::text, 'wasActive', v_new_was_active,
                                          'buildingCount', v_new_count, 'activated', v_activated),
        'oldCustomer', jsonb_build_object('id', v_from::text, 'remainingBuildings', v_old_count,
                                          'deactivated', v_deactivated));
END
$function$;

CREATE OR REPLACE FUNCTION logic.log_customer_transfer(p_building uuid, p_details jsonb) RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_count integer;
BEGIN
    IF NOT (auth.is_manager() OR auth.is_primary_technician_of(p_building::text)) THEN
        RAISE EXCEPTION 'only managers log building manager changes' USING ERRCODE = '42501';
    END IF;
    SELECT count(*) INTO v_count FROM public.contract_changes ch JOIN public.contracts c ON c.id = ch.contract_id
    WHERE c.building_id = p_building AND ch.change_type = 'customer_transfer'
      AND ch.change_details ->> 'building_id' = p_building::text
      AND ch.change_details ->> 'old_customer_id' = p_details ->> 'old_customer_id'
      AND ch.change_details ->> 'new_customer_id' = p_details ->> 'new_customer_id'
      AND ch.created_by = auth.uid();
    IF v_count = 0 THEN
        RAISE EXCEPTION 'Bu binada böyle bir yönetici değişikliği yapmadınız; değişikliğin kaydını değişikliğin kendisi yazar'
            USING ERRCODE = 'PT409';
    END IF;
    RETURN v_count;
END
$$;

CREATE OR REPLACE FUNCTION logic.record_status_change(p_entity_id text, p_entity_type text, p_entity_name text, p_previous_status text, p_new_status text, p_previous_is_active boolean, p_new_is_active boolean, p_notes text, p_changed_fields jsonb)
 RETURNS uuid
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
DECLARE
    v_id uuid;
    v_now boolean;
    v_last boolean;
BEGIN
    IF NOT (auth.is_manager()
            OR (p_entity_type = 'customer' AND auth.is_customer_of_my_hand_over(p_entity_id))) THEN
        RAISE EXCEPTION 'only managers record this status change' USING ERRCODE = '42501';
    END IF;
    -- the change happened: the entity stands in the new state, and the
    -- history's last entry of it (if any) in the previous one
    SELECT CASE p_entity_type
               WHEN 'customer' THEN (SELECT p.is_active FROM public.profiles p
                                     WHERE p.id::text = p_entity_id AND p.role = 'buildingManager')
               WHEN 'building' THEN (SELECT b.is_active FROM public.buildings b WHERE b.id::text = p_entity_id)
               WHEN 'block' THEN (SELECT k.is_active FROM public.blocks k WHERE k.id::text = p_entity_id)
               WHEN 'elevator' THEN (SELECT e.include_in_maintenance FROM public.elevators e WHERE e.id = p_entity_id)
           END INTO v_now;
    SELECT h.new_is_active INTO v_last FROM public.entity_status_history h
    WHERE h.entity_id = p_entity_id AND h.entity_type = p_entity_type
    ORDER BY h.changed_at DESC, h.created_at DESC LIMIT 1;
    IF v_now IS NULL OR p_new_is_active IS DISTINCT FROM v_now OR p_previous_is_active IS NOT DISTINCT FROM p_new_is_active
       OR (v_last IS NOT NULL AND v_last IS DISTINCT FROM p_previous_is_active) THEN
        RAISE EXCEPTION 'Kaydedilecek bir durum değişikliği yok' USING ERRCODE = 'PT409';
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
$function$;

CREATE OR REPLACE FUNCTION public.record_contract_change(contract_id uuid, change_type text, change_details jsonb)
 RETURNS uuid
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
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
        -- added after the contract: the contract's own elevators came with it
        IF v_elevator.created_at <= (SELECT c.created_at FROM public.contracts c
                                     WHERE c.id = record_contract_change.contract_id) THEN
            RAISE EXCEPTION 'the elevator came with the contract' USING ERRCODE = '42501';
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
$function$;
