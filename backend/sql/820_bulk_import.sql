-- The Excel import's creation of one building with its blocks, elevators,
-- contract and periodic-maintenance configurations, in the caller's
-- transaction. Called only by the bulk-import-operations function (service
-- rights, managers only); the internal schema is closed to every other role.
--
-- p: {customer_id, technician_id, actor_id, name, address, district, type,
--     maintenance_number, tax_number, customer_name, contract_fee,
--     contract_start, contract_end, has_warranty, warranty_end,
--     elevators: [{block, serial, type, brand, model, capacity_kg,
--                  floors_served, fee, specs}]}
-- Returns the counts created: {blocks, elevators, contracts, configs}.
CREATE OR REPLACE FUNCTION internal.import_building(p jsonb)
RETURNS jsonb
LANGUAGE plpgsql AS $$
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
            (p ->> 'actor_id')::uuid, p ->> 'customer_name', p ->> 'name',
            (p ->> 'contract_start')::timestamptz, (p ->> 'contract_end')::timestamptz,
            (p ->> 'contract_fee')::numeric, coalesce((p ->> 'has_warranty')::boolean, false),
            (p ->> 'warranty_end')::timestamptz, 'excel_import',
            jsonb_build_object('source', 'excel_import', 'elevatorCount', jsonb_array_length(p -> 'elevators')))
    RETURNING id INTO contract_id;

    FOR e IN SELECT value FROM jsonb_array_elements(p -> 'elevators') LOOP
        IF NOT block_ids ? (e ->> 'block') THEN
            INSERT INTO public.blocks (building_id, name) VALUES (building_id, e ->> 'block') RETURNING id INTO block_id;
            block_ids := block_ids || jsonb_build_object(e ->> 'block', block_id);
            blocks_made := blocks_made + 1;
        END IF;
        block_id := (block_ids ->> (e ->> 'block'))::uuid;
        LOOP
            new_id := 'E-' || lpad(nextval('internal.elevator_id_seq')::text, 9, '0');
            EXIT WHEN NOT EXISTS (SELECT 1 FROM public.elevators WHERE id = new_id);
        END LOOP;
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
            coalesce((p ->> 'has_warranty')::boolean, false), (p ->> 'warranty_end')::timestamptz,
            (p ->> 'contract_start')::timestamptz, (p ->> 'contract_end')::timestamptz, e -> 'specs',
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
REVOKE ALL ON FUNCTION internal.import_building(jsonb) FROM PUBLIC;
