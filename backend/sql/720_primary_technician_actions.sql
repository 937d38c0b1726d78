-- The building's primary technician hands his building to another building
-- manager himself, as a manager may: the move, the contracts, their log,
-- both customers' activity and the feed entry. He may also edit the
-- building, add an elevator outside the contract and open a block for it.
-- Every other technician is refused here as at the edge functions.

CREATE OR REPLACE FUNCTION auth.is_primary_technician_of(p_building text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT auth.is_technician() AND auth.uid() IS NOT NULL AND EXISTS (
        SELECT 1 FROM public.buildings b
        WHERE b.id::text = p_building AND b.primary_technician_id = auth.uid())
$$;
REVOKE ALL ON FUNCTION auth.is_primary_technician_of(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.is_primary_technician_of(text) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION internal.transfer_ids(p_what text, p_building text, p_from text, p_to text,
                                      OUT building uuid, OUT giver uuid, OUT receiver uuid, OUT refusal jsonb)
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role'
       AND NOT auth.is_primary_technician_of(p_building) THEN
        refusal := jsonb_build_object('success', false, 'error', 'Only managers or the building''s primary technician may transfer ' || p_what);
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

CREATE OR REPLACE FUNCTION public.reassign_building_manager(building_id text, from_customer_id text, to_customer_id text,
                                                 transfer_reason text DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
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
    v_move := public.transfer_building_atomic(building_id, from_customer_id, to_customer_id);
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

    INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_by)
    SELECT c.id, 'customer_transfer',
           jsonb_build_object('building_id', v_building::text, 'building_name', v_building_name,
                              'old_customer_id', v_from::text, 'old_customer_name', coalesce(v_old.name, ''),
                              'old_customer_code', coalesce(v_old.customer_code, ''),
                              'new_customer_id', v_to::text, 'new_customer_name', coalesce(v_new.name, ''),
                              'new_customer_code', coalesce(v_new.customer_code, ''),
                              'performed_by_id', coalesce(auth.uid()::text, ''),
                              'performed_by_name', coalesce(v_performer, ''),
                              'transfer_reason', coalesce(nullif(btrim(transfer_reason), ''), '')),
           auth.uid()
    FROM public.contracts c WHERE c.building_id = v_building;
    GET DIAGNOSTICS v_logged = ROW_COUNT;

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
$$;

CREATE OR REPLACE FUNCTION public.create_activity(entity_id text, entity_type text, entity_name text, activity_type text,
                                       title text, description text, priority text DEFAULT 'normal',
                                       related_id text DEFAULT NULL, related_type text DEFAULT NULL,
                                       metadata jsonb DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_variable
DECLARE
    v_id uuid;
    v_building uuid;
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role'
       AND NOT (entity_type = 'building' AND activity_type = 'manager_reassignment'
                AND auth.is_primary_technician_of(entity_id)) THEN
        RETURN jsonb_build_object('success', false, 'error', 'Only managers may record activities');
    END IF;
    IF coalesce(btrim(activity_type), '') = '' OR coalesce(btrim(title), '') = '' THEN
        RETURN jsonb_build_object('success', false, 'error', 'activity_type and title are required');
    END IF;
    IF entity_type IS DISTINCT FROM 'building' AND entity_type IS DISTINCT FROM 'customer'
       AND entity_type IS DISTINCT FROM 'elevator' AND entity_type IS DISTINCT FROM 'contract' THEN
        RETURN jsonb_build_object('success', false, 'error', 'Unknown entity type');
    END IF;
    IF entity_type = 'building' THEN
        SELECT b.id INTO v_building FROM public.buildings b WHERE b.id::text = entity_id;
        IF NOT FOUND THEN
            RETURN jsonb_build_object('success', false, 'error', 'Building not found');
        END IF;
    END IF;
    INSERT INTO internal.activity_log (notification_type, entity_type, entity_id, entity_name, title, message,
                                       priority, related_id, related_type, related_data, building_id, actor_id)
    VALUES (activity_type, entity_type, entity_id, entity_name, title, coalesce(description, ''),
            coalesce(nullif(btrim(priority), ''), 'normal'), related_id, related_type,
            -- who acted is the token's user, whatever the request names
            CASE WHEN metadata IS NULL THEN metadata
                 WHEN metadata ? 'manager_info' OR metadata ? 'technician_info' THEN
                     (metadata - 'manager_info' - 'technician_info') || jsonb_build_object(
                         CASE WHEN metadata ? 'technician_info' THEN 'technician_info' ELSE 'manager_info' END,
                         jsonb_build_object(
                             'id', coalesce(auth.uid()::text, ''),
                             'name', coalesce((SELECT p.name FROM public.profiles p WHERE p.id = auth.uid()), 'Sistem')))
                 ELSE metadata
            END,
            v_building, auth.uid())
    RETURNING id INTO v_id;
    RETURN jsonb_build_object('success', true, 'id', v_id);
END
$$;

-- The table path allows what the edge actions allow: a block is opened by a
-- manager or by the building's primary technician.
DROP POLICY blocks_insert ON public.blocks;
CREATE POLICY blocks_insert ON public.blocks FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager() OR auth.is_primary_technician_of(building_id::text));

-- The primary technician edits his building's record, not who manages or
-- serves it, nor whether it is active: those stay the managers'.
CREATE POLICY buildings_update_primary ON public.buildings FOR UPDATE TO authenticated
    USING (auth.is_primary_technician_of(id::text)) WITH CHECK (auth.is_primary_technician_of(id::text));

CREATE FUNCTION internal.guard_building_update_by_technician() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    IF auth.is_manager() OR auth.role() IS NOT DISTINCT FROM 'service_role' OR current_user <> 'authenticated' THEN
        RETURN NEW;
    END IF;
    IF NEW.manager_id IS DISTINCT FROM OLD.manager_id
       OR NEW.primary_technician_id IS DISTINCT FROM OLD.primary_technician_id
       OR NEW.is_active IS DISTINCT FROM OLD.is_active OR NEW.status IS DISTINCT FROM OLD.status THEN
        RAISE EXCEPTION 'only managers change who manages or serves a building, or whether it is active'
            USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER buildings_technician_guard BEFORE UPDATE ON public.buildings
    FOR EACH ROW EXECUTE FUNCTION internal.guard_building_update_by_technician();

-- The procedure path of adding an elevator outside the contract admits whom
-- the edge action admits.
CREATE OR REPLACE FUNCTION public.add_elevator_outside_contract_final_fix_v8(
    building_id_param uuid, block_id_param uuid, admin_user_id_param text, elevator_data jsonb,
    existing_contract_id_param uuid DEFAULT NULL)
RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role'
       AND NOT auth.is_primary_technician_of(building_id_param::text) THEN
        RAISE EXCEPTION 'only managers or the building''s primary technician may add elevators' USING ERRCODE = '42501';
    END IF;
    RETURN internal.add_elevator_outside_contract(building_id_param, block_id_param, elevator_data,
                                                   existing_contract_id_param);
END
$$;

-- The log of a building handed to another building manager: a manager's or,
-- for his own building, its primary technician's record.
CREATE OR REPLACE FUNCTION public.guard_customer_transfer_log()
RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    IF NEW.change_type IS DISTINCT FROM 'customer_transfer' OR auth.role() IS DISTINCT FROM 'authenticated' THEN
        RETURN NEW;
    END IF;
    IF NOT auth.is_manager() AND NOT auth.is_primary_technician_of(NEW.change_details ->> 'building_id') THEN
        RAISE EXCEPTION 'only managers log building manager changes' USING ERRCODE = '42501';
    END IF;
    NEW.created_by := auth.uid();
    NEW.change_details := coalesce(NEW.change_details, '{}'::jsonb)
        || jsonb_build_object('performed_by_id', auth.uid()::text,
                              'performed_by_name', (SELECT coalesce(p.name, '') FROM public.profiles p
                                                    WHERE p.id = auth.uid()));
    RETURN NEW;
END
$$;
