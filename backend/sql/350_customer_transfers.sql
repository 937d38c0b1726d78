-- Moving a building from one customer (building manager) to another in one
-- step: the building's manager, both customers' building lists and the
-- manager names the building's elevators carry. The building's contracts stay
-- with the customer who signed them.

CREATE FUNCTION public.transfer_building_atomic(building_id text, from_customer_id text, to_customer_id text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_building uuid;
    v_from uuid;
    v_to uuid;
    v_manager uuid;
    v_name text;
    v_to_role text;
    v_to_name text;
    v_to_phone text;
BEGIN
    IF NOT auth.is_staff() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RETURN jsonb_build_object('success', false, 'error', 'Only staff may transfer buildings');
    END IF;
    BEGIN
        v_building := transfer_building_atomic.building_id::uuid;
        v_from := transfer_building_atomic.from_customer_id::uuid;
        v_to := transfer_building_atomic.to_customer_id::uuid;
    EXCEPTION WHEN invalid_text_representation THEN
        RETURN jsonb_build_object('success', false, 'error', 'Invalid building or customer id');
    END;
    IF v_building IS NULL OR v_from IS NULL OR v_to IS NULL THEN
        RETURN jsonb_build_object('success', false, 'error', 'Building and both customers are required');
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

REVOKE ALL ON FUNCTION public.transfer_building_atomic(text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.transfer_building_atomic(text, text, text) TO authenticated, service_role;
