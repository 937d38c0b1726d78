-- The building and contract moves begin alike: managers (or the service
-- itself) only, three ids that must all be uuids. One helper says so for both.
CREATE FUNCTION internal.transfer_ids(p_what text, p_building text, p_from text, p_to text,
                                      OUT building uuid, OUT giver uuid, OUT receiver uuid, OUT refusal jsonb)
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        refusal := jsonb_build_object('success', false, 'error', 'Only managers may transfer ' || p_what);
        RETURN;
    END IF;
    BEGIN
        building := p_building::uuid;
        giver := p_from::uuid;
        receiver := p_to::uuid;
    EXCEPTION WHEN invalid_text_representation THEN
        building := NULL;
        giver := NULL;
        receiver := NULL;
        refusal := jsonb_build_object('success', false, 'error', 'Invalid building or customer id');
        RETURN;
    END;
    IF building IS NULL OR giver IS NULL OR receiver IS NULL THEN
        refusal := jsonb_build_object('success', false, 'error', 'Building and both customers are required');
    END IF;
END
$$;
REVOKE ALL ON FUNCTION internal.transfer_ids(text, text, text, text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.transfer_building_atomic(building_id text, from_customer_id text, to_customer_id text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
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

    RETURN jsonb_build_object('success', true, 'building_id', v_building, 'building_name', v_name,
                              'from_customer_id', v_from, 'to_customer_id', v_to, 'moved', true);
END
$$;

CREATE OR REPLACE FUNCTION public.transfer_building_contracts(building_id text, from_customer_id text, to_customer_id text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_building uuid;
    v_from uuid;
    v_to uuid;
    v_refusal jsonb;
    v_manager uuid;
    v_role text;
    v_to_name text;
    v_moved integer;
BEGIN
    SELECT t.building, t.giver, t.receiver, t.refusal INTO v_building, v_from, v_to, v_refusal
    FROM internal.transfer_ids('contracts', transfer_building_contracts.building_id, transfer_building_contracts.from_customer_id,
                               transfer_building_contracts.to_customer_id) t;
    IF v_refusal IS NOT NULL THEN
        RETURN v_refusal;
    END IF;
    SELECT b.manager_id INTO v_manager FROM public.buildings b WHERE b.id = v_building FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Building not found');
    END IF;
    SELECT p.role INTO v_role FROM public.profiles p WHERE p.id = v_from;
    IF NOT FOUND OR v_role <> 'buildingManager' THEN
        RETURN jsonb_build_object('success', false, 'error', 'The giving account is not a customer');
    END IF;
    SELECT p.role, p.name INTO v_role, v_to_name FROM public.profiles p WHERE p.id = v_to;
    IF NOT FOUND OR v_role <> 'buildingManager' THEN
        RETURN jsonb_build_object('success', false, 'error', 'The receiving account is not a customer');
    END IF;
    IF v_from = v_to THEN
        RETURN jsonb_build_object('success', true, 'transferred_count', 0);
    END IF;
    IF v_manager IS DISTINCT FROM v_from AND v_manager IS DISTINCT FROM v_to THEN
        RETURN jsonb_build_object('success', false, 'error', 'The building belongs to neither customer');
    END IF;

    UPDATE public.contracts c
    SET customer_id = v_to, customer_name = coalesce(v_to_name, c.customer_name), updated_at = now()
    WHERE c.building_id = v_building AND c.customer_id = v_from;
    GET DIAGNOSTICS v_moved = ROW_COUNT;
    RETURN jsonb_build_object('success', true, 'transferred_count', v_moved);
END
$$;
