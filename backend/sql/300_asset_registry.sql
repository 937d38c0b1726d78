-- Registry data the asset services read and write: elevator photos, the
-- recurring checklist problems of elevators, the text form of an elevator's
-- building note, and the addition of an elevator outside its contract.

-- The program reads building_info as text.
ALTER TABLE public.elevators ALTER COLUMN building_info TYPE text USING building_info #>> '{}';

CREATE TABLE public.elevator_photos (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    elevator_id text NOT NULL,
    photo_url text NOT NULL,
    description text,
    photo_order integer NOT NULL DEFAULT 1,
    file_size bigint,
    uploaded_by uuid,
    uploaded_at timestamptz NOT NULL DEFAULT now(),
    deleted_at timestamptz,
    deleted_by uuid,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT elevator_photos_elevator_id_fkey FOREIGN KEY (elevator_id) REFERENCES public.elevators (id) ON DELETE CASCADE,
    CONSTRAINT elevator_photos_uploaded_by_fkey FOREIGN KEY (uploaded_by) REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT elevator_photos_deleted_by_fkey FOREIGN KEY (deleted_by) REFERENCES public.profiles (id) ON DELETE SET NULL
);
CREATE INDEX elevator_photos_elevator_idx ON public.elevator_photos (elevator_id, photo_order);

CREATE TABLE public.elevator_persistent_issues (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    elevator_id text NOT NULL,
    checklist_item_title text NOT NULL,
    first_detected_at timestamptz NOT NULL DEFAULT now(),
    last_detected_at timestamptz NOT NULL DEFAULT now(),
    detection_count integer NOT NULL DEFAULT 1,
    is_active boolean NOT NULL DEFAULT true,
    created_by uuid,
    resolved_at timestamptz,
    resolved_by uuid,
    resolution_notes text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT elevator_persistent_issues_elevator_id_fkey FOREIGN KEY (elevator_id)
        REFERENCES public.elevators (id) ON DELETE CASCADE,
    CONSTRAINT elevator_persistent_issues_created_by_fkey FOREIGN KEY (created_by)
        REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT elevator_persistent_issues_resolved_by_fkey FOREIGN KEY (resolved_by)
        REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT elevator_persistent_issues_elevator_item_key UNIQUE (elevator_id, checklist_item_title)
);
CREATE INDEX elevator_persistent_issues_last_detected_idx
    ON public.elevator_persistent_issues (elevator_id, last_detected_at DESC);

ALTER TABLE public.elevator_photos ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.elevator_persistent_issues ENABLE ROW LEVEL SECURITY;

CREATE POLICY elevator_photos_select ON public.elevator_photos FOR SELECT TO authenticated
    USING (auth.is_staff() OR elevator_id IN (SELECT auth.my_elevator_ids()));
CREATE POLICY elevator_photos_insert ON public.elevator_photos FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff());
CREATE POLICY elevator_photos_update ON public.elevator_photos FOR UPDATE TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());
CREATE POLICY elevator_photos_delete ON public.elevator_photos FOR DELETE TO authenticated
    USING (auth.is_manager());

CREATE POLICY elevator_persistent_issues_select ON public.elevator_persistent_issues FOR SELECT TO authenticated
    USING (auth.is_staff() OR elevator_id IN (SELECT auth.my_elevator_ids()));
CREATE POLICY elevator_persistent_issues_write ON public.elevator_persistent_issues FOR ALL TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

-- An elevator added to a building outside its contract, for the acting user.
-- Shared by the edge function (service rights, after its role check) and the
-- remote procedure below. Returns the new elevator's id.
CREATE OR REPLACE FUNCTION internal.add_elevator_outside_contract(
    p_building_id uuid, p_block_id uuid, p_data jsonb, p_contract_id uuid)
RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    b public.buildings%ROWTYPE;
    specs jsonb := CASE WHEN jsonb_typeof(p_data -> 'technical_specifications') = 'object'
                        THEN p_data -> 'technical_specifications' ELSE '{}'::jsonb END;
    block_name text := nullif(btrim(p_data ->> 'custom_block_name'), '');
    new_id text;
    k text;
    fee numeric;
    include_flag boolean;
    vat_flag boolean;
    warranty_flag boolean;
    warranty_end timestamptz;
BEGIN
    SELECT * INTO b FROM public.buildings WHERE id = p_building_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Building not found' USING ERRCODE = 'PT404';
    END IF;
    IF p_block_id IS NOT NULL AND NOT EXISTS (
            SELECT 1 FROM public.blocks WHERE id = p_block_id AND building_id = p_building_id) THEN
        RAISE EXCEPTION 'Block does not belong to the building' USING ERRCODE = '22023';
    END IF;
    IF p_contract_id IS NOT NULL AND NOT EXISTS (
            SELECT 1 FROM public.contracts
            WHERE id = p_contract_id AND (building_id IS NULL OR building_id = p_building_id)) THEN
        RAISE EXCEPTION 'Contract of the building not found' USING ERRCODE = 'PT404';
    END IF;
    FOREACH k IN ARRAY ARRAY['capacity_kg', 'capacity_persons', 'floors_served'] LOOP
        IF p_data ? k AND jsonb_typeof(p_data -> k) NOT IN ('number', 'null') THEN
            RAISE EXCEPTION '% must be a number', k USING ERRCODE = '22023';
        END IF;
    END LOOP;

    fee := CASE WHEN jsonb_typeof(coalesce(specs -> 'monthly_maintenance_fee', specs -> 'monthlyMaintenanceFee',
                                           specs -> 'monthly_fee', specs -> 'monthlyFee')) = 'number'
                THEN (coalesce(specs -> 'monthly_maintenance_fee', specs -> 'monthlyMaintenanceFee',
                               specs -> 'monthly_fee', specs -> 'monthlyFee'))::text::numeric END;
    include_flag := CASE WHEN jsonb_typeof(coalesce(specs -> 'include_in_maintenance', specs -> 'includeInMaintenance'))
                              = 'boolean'
                         THEN (coalesce(specs -> 'include_in_maintenance', specs -> 'includeInMaintenance'))::text::boolean
                         ELSE true END;
    vat_flag := CASE WHEN jsonb_typeof(coalesce(specs -> 'include_vat', specs -> 'includeVAT')) = 'boolean'
                     THEN (coalesce(specs -> 'include_vat', specs -> 'includeVAT'))::text::boolean ELSE false END;
    warranty_end := CASE WHEN jsonb_typeof(coalesce(specs -> 'warranty_end_date', specs -> 'warrantyEndDate')) = 'string'
                         THEN (coalesce(specs ->> 'warranty_end_date', specs ->> 'warrantyEndDate'))::timestamptz END;
    warranty_flag := CASE WHEN jsonb_typeof(coalesce(specs -> 'has_warranty', specs -> 'hasWarranty')) = 'boolean'
                          THEN (coalesce(specs -> 'has_warranty', specs -> 'hasWarranty'))::text::boolean
                          ELSE warranty_end IS NOT NULL END;

    INSERT INTO public.elevators (
        building_id, block_id, building_name, province, district, address, block_name,
        manufacturer, model, serial_number, capacity_kg, capacity_persons, floors_served, elevator_type,
        technical_specifications, custom_label, monthly_maintenance_fee, include_in_maintenance, include_vat,
        has_warranty, warranty_end_date, status, is_active, label_color)
    VALUES (
        p_building_id, p_block_id, b.name, b.province, b.district, b.address,
        coalesce((SELECT name FROM public.blocks WHERE id = p_block_id), block_name),
        p_data ->> 'manufacturer', p_data ->> 'model', p_data ->> 'serial_number',
        (p_data ->> 'capacity_kg')::numeric::integer, (p_data ->> 'capacity_persons')::numeric::integer,
        (p_data ->> 'floors_served')::numeric::integer, coalesce(nullif(p_data ->> 'elevator_type', ''), 'passenger'),
        specs, CASE WHEN block_name IS NULL THEN 'Asansör' ELSE block_name || ' Asansör 1' END,
        fee, include_flag, vat_flag, warranty_flag, warranty_end, 'active', true, 'blue')
    RETURNING id INTO new_id;

    UPDATE public.buildings SET elevator_ids = array_append(elevator_ids, new_id), updated_at = now()
    WHERE id = p_building_id;
    IF p_contract_id IS NOT NULL THEN
        INSERT INTO public.contract_elevator_links (contract_id, elevator_id) VALUES (p_contract_id, new_id);
    END IF;
    RETURN new_id;
END
$$;

-- The same addition as a remote procedure: staff only; the admin id
-- parameter is a hint from the program and grants nothing.
CREATE OR REPLACE FUNCTION public.add_elevator_outside_contract_final_fix_v8(
    building_id_param uuid, block_id_param uuid, admin_user_id_param text, elevator_data jsonb,
    existing_contract_id_param uuid DEFAULT NULL)
RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT auth.is_staff() THEN
        RAISE EXCEPTION 'only staff may add elevators' USING ERRCODE = '42501';
    END IF;
    RETURN internal.add_elevator_outside_contract(building_id_param, block_id_param, elevator_data,
                                                   existing_contract_id_param);
END
$$;
REVOKE ALL ON FUNCTION public.add_elevator_outside_contract_final_fix_v8(uuid, uuid, text, jsonb, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.add_elevator_outside_contract_final_fix_v8(uuid, uuid, text, jsonb, uuid)
    TO authenticated, service_role;
