-- The managers' imports and account changes run as the caller: the row rules
-- of buildings, blocks, elevators, contracts and profiles decide them as they
-- decide the table path. What no caller may write himself (the sign-in
-- address of auth.users) is one owner-rights step that checks the caller.

-- The Excel import's building with its blocks, elevators, contract and
-- periodic-maintenance configurations, as the caller (bulk-import-operations).
-- p: {customer_id, technician_id, name, address, district, type,
--     maintenance_number, tax_number, customer_name, customer_phone,
--     contract_fee, contract_start, contract_end, has_warranty, warranty_end,
--     elevators: [{block, serial, type, brand, model, capacity_kg,
--                  floors_served, fee, specs}]}
-- The contract's author is the signed-in caller; dates without a zone are
-- the firm's (firm.instant).
CREATE FUNCTION logic.import_building(p jsonb)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    building_id uuid;
    contract_id uuid;
    block_id uuid;
    new_id text;
    e jsonb;
    blocks_made integer := 0;
    elevators_made integer := 0;
    block_ids jsonb := '{}'::jsonb;
BEGIN
    IF NOT auth.is_manager() THEN
        RAISE EXCEPTION 'Yalnızca yöneticiler toplu içe aktarım yapabilir' USING ERRCODE = '42501';
    END IF;
    IF EXISTS (SELECT 1 FROM public.buildings
               WHERE manager_id = (p ->> 'customer_id')::uuid AND lower(name) = lower(p ->> 'name')) THEN
        RAISE EXCEPTION 'Bu müşterinin aynı isimde bir yapısı zaten var: %', p ->> 'name' USING ERRCODE = 'PT409';
    END IF;

    INSERT INTO public.buildings (name, address, district, type, manager_id, primary_technician_id,
                                  maintenance_number, tax_number, is_active, status)
    VALUES (p ->> 'name', p ->> 'address', nullif(p ->> 'district', ''), p ->> 'type',
            (p ->> 'customer_id')::uuid, (p ->> 'technician_id')::uuid,
            nullif(p ->> 'maintenance_number', ''), p ->> 'tax_number', true, 'active')
    RETURNING id INTO building_id;

    INSERT INTO public.contracts (title, status, customer_id, building_id, created_by, customer_name, building_name,
                                  contract_start_date, contract_end_date, monthly_maintenance_fee, has_warranty,
                                  warranty_end_date, contract_source, contract_details)
    VALUES ('Bakım Sözleşmesi - ' || (p ->> 'name'), 'active', (p ->> 'customer_id')::uuid, building_id,
            auth.uid(), p ->> 'customer_name', p ->> 'name',
            firm.instant(p ->> 'contract_start'), firm.instant(p ->> 'contract_end'),
            (p ->> 'contract_fee')::numeric, coalesce((p ->> 'has_warranty')::boolean, false),
            firm.instant(p ->> 'warranty_end'), 'excel_import',
            jsonb_build_object('source', 'excel_import', 'elevatorCount', jsonb_array_length(p -> 'elevators')))
    RETURNING id INTO contract_id;

    FOR e IN SELECT value FROM jsonb_array_elements(p -> 'elevators') LOOP
        IF NOT block_ids ? (e ->> 'block') THEN
            INSERT INTO public.blocks (building_id, name) VALUES (building_id, e ->> 'block') RETURNING id INTO block_id;
            block_ids := block_ids || jsonb_build_object(e ->> 'block', block_id);
            blocks_made := blocks_made + 1;
        END IF;
        block_id := (block_ids ->> (e ->> 'block'))::uuid;
        new_id := public.generate_elevator_id();
        INSERT INTO public.elevators (
            id, building_id, block_id, technician_id, building_name, block_name, district, address, building_address,
            serial_number, manufacturer, model, elevator_type, capacity_kg, floors_served, monthly_maintenance_fee,
            has_warranty, warranty_end_date, contract_start_date, contract_end_date, technical_specifications,
            custom_label, manager_name, manager_contact, status, is_active, label_color)
        VALUES (
            new_id, building_id, block_id, (p ->> 'technician_id')::uuid, p ->> 'name', e ->> 'block',
            nullif(p ->> 'district', ''), p ->> 'address', p ->> 'address',
            e ->> 'serial', e ->> 'brand', e ->> 'model', e ->> 'type', (e ->> 'capacity_kg')::integer,
            (e ->> 'floors_served')::integer, (e ->> 'fee')::numeric,
            coalesce((p ->> 'has_warranty')::boolean, false), firm.instant(p ->> 'warranty_end'),
            firm.instant(p ->> 'contract_start'), firm.instant(p ->> 'contract_end'), e -> 'specs',
            (e ->> 'block') || ' Asansör ' || (elevators_made + 1), p ->> 'customer_name', p ->> 'customer_phone',
            'active', true, 'blue');
        UPDATE public.buildings SET elevator_ids = array_append(elevator_ids, new_id) WHERE id = building_id;
        INSERT INTO public.contract_elevator_links (contract_id, elevator_id) VALUES (contract_id, new_id);
        INSERT INTO public.periodic_maintenance_configs (elevator_id) VALUES (new_id);
        elevators_made := elevators_made + 1;
    END LOOP;
    UPDATE public.buildings SET number_of_blocks = blocks_made WHERE id = building_id;

    RETURN jsonb_build_object('building_id', building_id, 'blocks', blocks_made, 'elevators', elevators_made,
                              'contracts', 1, 'configs', elevators_made);
END
$$;
-- (internal.import_building, the service-rights form of the same step, is
-- no longer called.)

-- The sign-in address of an account that signs in by e-mail follows its
-- profile's e-mail (customer-operations updateUser, upsertProfile). Managers
-- move anyone's, a user his own; an account that signs in by phone keeps the
-- address made of its number (see internal.sign_in_follows_phone).
CREATE FUNCTION logic.move_sign_in_email(p_user uuid, p_email text) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_current text;
BEGIN
    IF auth.role() IS DISTINCT FROM 'service_role' AND NOT auth.is_manager()
       AND (auth.uid() IS NULL OR p_user IS DISTINCT FROM auth.uid()) THEN
        RAISE EXCEPTION 'Only managers may change other accounts' USING ERRCODE = '42501';
    END IF;
    IF p_email IS NULL OR p_email !~ '^[^@\s]+@[^@\s]+$' THEN
        RAISE EXCEPTION 'The email address is not valid' USING ERRCODE = '22023';
    END IF;
    SELECT u.email INTO v_current FROM auth.users u WHERE u.id = p_user FOR UPDATE;
    IF NOT FOUND OR v_current ~ '^05[0-9]{9}@' OR v_current = lower(p_email) THEN
        RETURN false;
    END IF;
    UPDATE auth.users u SET email = lower(p_email), updated_at = now() WHERE u.id = p_user;
    RETURN true;
END
$$;
REVOKE ALL ON FUNCTION logic.move_sign_in_email(uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION logic.move_sign_in_email(uuid, text) TO authenticated, service_role;

-- A building's hand-over is logged on the contracts of that building only,
-- by a manager or the building's own primary technician.
CREATE OR REPLACE FUNCTION public.guard_customer_transfer_log()
RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    v_building text;
BEGIN
    IF NEW.change_type IS DISTINCT FROM 'customer_transfer' OR auth.role() IS DISTINCT FROM 'authenticated' THEN
        RETURN NEW;
    END IF;
    v_building := (SELECT c.building_id::text FROM public.contracts c WHERE c.id = NEW.contract_id);
    IF NOT auth.is_manager() AND (NOT auth.is_primary_technician_of(v_building)
                                  OR (NEW.change_details ->> 'building_id') IS DISTINCT FROM v_building) THEN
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
