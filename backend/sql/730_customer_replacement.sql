-- A new customer takes an older one's place: every building of the old
-- customer moves, with its contracts, to the new one and the old customer is
-- deactivated, all in one transaction. Managers only (as the single-building
-- moves it is built from); a refusal of any building undoes the whole move.
CREATE FUNCTION public.transfer_customer_data(old_customer_id text, new_customer_id text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_old uuid;
    v_new uuid;
    v_old_role text;
    v_old_name text;
    v_new_role text;
    v_new_name text;
    v_building record;
    v_step jsonb;
    v_moved integer := 0;
    v_contracts integer := 0;
    v_extra integer := 0;
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RETURN jsonb_build_object('success', false, 'error', 'Only managers may transfer customers');
    END IF;
    BEGIN
        v_old := old_customer_id::uuid;
        v_new := new_customer_id::uuid;
    EXCEPTION WHEN invalid_text_representation THEN
        RETURN jsonb_build_object('success', false, 'error', 'Invalid customer id');
    END;
    IF v_old IS NULL OR v_new IS NULL THEN
        RETURN jsonb_build_object('success', false, 'error', 'Both customers are required');
    END IF;
    IF v_old = v_new THEN
        RETURN jsonb_build_object('success', false, 'error', 'The old and the new customer are the same');
    END IF;
    SELECT p.role, coalesce(p.name, '') INTO v_old_role, v_old_name FROM public.profiles p WHERE p.id = v_old FOR UPDATE;
    IF NOT FOUND OR v_old_role <> 'buildingManager' THEN
        RETURN jsonb_build_object('success', false, 'error', 'The old account is not a customer');
    END IF;
    SELECT p.role, coalesce(p.name, '') INTO v_new_role, v_new_name FROM public.profiles p WHERE p.id = v_new FOR UPDATE;
    IF NOT FOUND OR v_new_role <> 'buildingManager' THEN
        RETURN jsonb_build_object('success', false, 'error', 'The new account is not a customer');
    END IF;

    FOR v_building IN SELECT b.id FROM public.buildings b WHERE b.manager_id = v_old ORDER BY b.name, b.id LOOP
        v_step := public.transfer_building_atomic(v_building.id::text, v_old::text, v_new::text);
        IF v_step->>'success' IS DISTINCT FROM 'true' THEN
            RAISE EXCEPTION '%', coalesce(v_step->>'error', 'Building transfer failed') USING ERRCODE = 'P0001';
        END IF;
        v_step := public.transfer_building_contracts(v_building.id::text, v_old::text, v_new::text);
        IF v_step->>'success' IS DISTINCT FROM 'true' THEN
            RAISE EXCEPTION '%', coalesce(v_step->>'error', 'Contract transfer failed') USING ERRCODE = 'P0001';
        END IF;
        v_contracts := v_contracts + coalesce((v_step->>'transferred_count')::integer, 0);
        v_moved := v_moved + 1;
    END LOOP;

    -- Contracts of the old customer whose building is already gone from him.
    UPDATE public.contracts c SET customer_id = v_new, customer_name = v_new_name, updated_at = now()
    WHERE c.customer_id = v_old;
    GET DIAGNOSTICS v_extra = ROW_COUNT;

    UPDATE public.profiles p
    SET building_ids = '{}', is_active = false, status = 'inactive', updated_at = now()
    WHERE p.id = v_old;

    RETURN jsonb_build_object('success', true, 'transferredBuildings', v_moved,
                              'transferredContracts', v_contracts + v_extra,
                              'oldCustomerName', v_old_name, 'newCustomerName', v_new_name);
EXCEPTION WHEN raise_exception THEN
    RETURN jsonb_build_object('success', false, 'error', SQLERRM);
END
$$;
REVOKE ALL ON FUNCTION public.transfer_customer_data(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.transfer_customer_data(text, text) TO authenticated, service_role;
