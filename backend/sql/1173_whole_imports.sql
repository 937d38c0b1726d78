-- An imported building is as whole as one the program's own forms make: its
-- province (from the sheet or the province list) beside its district, both
-- spelled as the list spells them, its place fields, its elevators with
-- their names and places, in its customer's and its technician's lists; its
-- contract is counted as an imported one; and what it adds is recorded in the
-- status history as an activation, as the program records a new building.
-- p: {customer_id, customer_created, technician_id, name, address, province,
--     district, type, maintenance_number, tax_number, customer_name,
--     customer_phone, contract_fee, contract_start, contract_end,
--     has_warranty, warranty_end,
--     elevators: [{block, serial, type, brand, model, capacity_kg,
--                  floors_served, fee, specs}]}
CREATE OR REPLACE FUNCTION logic.import_building(p jsonb)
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
    v_province text := nullif(btrim(p ->> 'province'), '');
    v_district text := nullif(btrim(p ->> 'district'), '');
    v_technician uuid := (p ->> 'technician_id')::uuid;
    v_customer uuid := (p ->> 'customer_id')::uuid;
    v_label text;
    v_elevators text[] := '{}';
BEGIN
    IF NOT auth.is_manager() THEN
        RAISE EXCEPTION 'Yalnızca yöneticiler toplu içe aktarım yapabilir' USING ERRCODE = '42501';
    END IF;
    IF EXISTS (SELECT 1 FROM public.buildings
               WHERE manager_id = v_customer AND lower(name) = lower(p ->> 'name')) THEN
        RAISE EXCEPTION 'Bu müşterinin aynı isimde bir yapısı zaten var: %', p ->> 'name' USING ERRCODE = 'PT409';
    END IF;

    INSERT INTO public.buildings (name, address, district, province, city, state, country, zip_code, number_of_floors,
                                  type, manager_id, primary_technician_id, maintenance_number, tax_number, is_active,
                                  status)
    VALUES (p ->> 'name', p ->> 'address', v_district, v_province, v_district, v_province, 'Turkey', '00000', 1,
            p ->> 'type', v_customer, v_technician, nullif(p ->> 'maintenance_number', ''), p ->> 'tax_number', true,
            'active')
    RETURNING id INTO building_id;

    INSERT INTO public.contracts (title, status, customer_id, building_id, created_by, customer_name, building_name,
                                  contract_start_date, contract_end_date, monthly_maintenance_fee, has_warranty,
                                  warranty_end_date, contract_source, contract_details)
    VALUES ('Bakım Sözleşmesi - ' || (p ->> 'name'), 'active', v_customer, building_id,
            auth.uid(), p ->> 'customer_name', p ->> 'name',
            firm.instant(p ->> 'contract_start'), firm.instant(p ->> 'contract_end'),
            (p ->> 'contract_fee')::numeric, coalesce((p ->> 'has_warranty')::boolean, false),
            firm.instant(p ->> 'warranty_end'), 'import',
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
        v_label := (e ->> 'block') || ' Asansör ' || (elevators_made + 1);
        INSERT INTO public.elevators (
            id, building_id, block_id, technician_id, building_name, block_name, name, province, district, address,
            building_address, serial_number, manufacturer, model, elevator_type, capacity_kg, capacity_persons,
            floors_served, monthly_maintenance_fee, include_in_maintenance, has_warranty, warranty_end_date,
            installation_date, contract_start_date, contract_end_date, technical_specifications, custom_label,
            manager_name, manager_contact, status, is_active, label_color)
        VALUES (
            new_id, building_id, block_id, v_technician, p ->> 'name', e ->> 'block', coalesce(e ->> 'serial', v_label),
            v_province, v_district, p ->> 'address', p ->> 'address',
            e ->> 'serial', e ->> 'brand', e ->> 'model', e ->> 'type', (e ->> 'capacity_kg')::integer,
            round((e ->> 'capacity_kg')::numeric / 75)::integer,
            (e ->> 'floors_served')::integer, (e ->> 'fee')::numeric, true,
            coalesce((p ->> 'has_warranty')::boolean, false), firm.instant(p ->> 'warranty_end'),
            firm.instant(p ->> 'contract_start'),
            firm.instant(p ->> 'contract_start'), firm.instant(p ->> 'contract_end'), e -> 'specs',
            v_label, p ->> 'customer_name', p ->> 'customer_phone', 'active', true, 'blue');
        UPDATE public.buildings SET elevator_ids = array_append(elevator_ids, new_id) WHERE id = building_id;
        INSERT INTO public.contract_elevator_links (contract_id, elevator_id) VALUES (contract_id, new_id);
        INSERT INTO public.periodic_maintenance_configs (elevator_id) VALUES (new_id);
        v_elevators := v_elevators || new_id;
        elevators_made := elevators_made + 1;
    END LOOP;
    UPDATE public.buildings SET number_of_blocks = blocks_made WHERE id = building_id;

    -- the building in its customer's and its technician's lists
    UPDATE public.profiles pr
       SET building_ids = array_append(pr.building_ids, building_id::text), updated_at = now()
     WHERE pr.id IN (v_customer, v_technician) AND NOT (building_id::text = ANY (pr.building_ids));

    -- its additions: the building, its elevators and a customer made for it
    INSERT INTO public.entity_status_history (entity_id, entity_type, entity_name, previous_status, new_status,
                                              previous_is_active, new_is_active, changed_fields, notes, changed_by,
                                              metadata)
    SELECT a.id, a.kind, a.name, NULL, 'active', false, true, a.fields, 'Excel ile içe aktarıldı.', auth.uid(),
           '{"source": "excel_import"}'
    FROM (SELECT building_id::text AS id, 'building' AS kind, p ->> 'name' AS name,
                 '{"is_active": true, "status": "active"}'::jsonb AS fields
          UNION ALL
          SELECT el.id, 'elevator', el.name, '{"is_active": true}'::jsonb
          FROM public.elevators el WHERE el.id = ANY (v_elevators)
          UNION ALL
          SELECT v_customer::text, 'customer', p ->> 'customer_name', '{"is_active": true, "status": "active"}'::jsonb
          WHERE coalesce((p ->> 'customer_created')::boolean, false)) a;

    RETURN jsonb_build_object('building_id', building_id, 'blocks', blocks_made, 'elevators', elevators_made,
                              'contracts', 1, 'configs', elevators_made);
END
$$;

-- Contracts imported before are the imports they are.
UPDATE public.contracts SET contract_source = 'import' WHERE contract_source = 'excel_import';

-- The month's new contracts are those the technicians made; the imported
-- ones are counted (with their fees) apart.
CREATE OR REPLACE FUNCTION pg_temp.mend(p_function regprocedure, p_from text, p_to text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    definition text := pg_get_functiondef(p_function);
BEGIN
    IF position(p_from IN definition) = 0 THEN
        RAISE EXCEPTION '% does not hold %', p_function, p_from;
    END IF;
    EXECUTE replace(definition, p_from, p_to);
END
$$;
SELECT pg_temp.mend('internal.build_technician_report(uuid, integer, integer)',
    $m$'contracts_count', (SELECT count(*) FROM public.contracts c WHERE c.building_id IN (SELECT id FROM my_buildings)$m$,
    $m$'contracts_count', (SELECT count(*) FROM public.contracts c WHERE c.building_id IN (SELECT id FROM my_buildings)
                                AND c.contract_source <> 'import'$m$);
