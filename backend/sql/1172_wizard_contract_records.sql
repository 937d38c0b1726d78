-- The wizard's contract as the user entered it: its dates are the instants
-- the program sent (a staged time is the firm's wall time, so it goes back
-- through the firm's zone, not UTC); the new building has its technician
-- (the technician who makes the contract, or the one a manager chose), who
-- also serves its elevators; and the building stands in its customer's and
-- its technician's lists. This is the server's own step (callers reach it
-- through the one-argument commit, which chooses the sign-in data itself).
CREATE OR REPLACE FUNCTION internal.commit_staged_contract(session_id uuid, sign_in_email text DEFAULT NULL,
                                              password_hash text DEFAULT NULL) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_stage internal.contract_creation_stagings%ROWTYPE;
    v_refusal text;
    c jsonb;
    b jsonb;
    k jsonb;
    v_customer uuid;
    v_building uuid;
    v_contract uuid;
    v_email text;
    v_login text;
    v_number text;
    v_start timestamptz;
    v_end timestamptz;
    v_fee numeric;
    v_has_warranty boolean;
    v_warranty_end timestamptz;
    v_ids text[];
    v_blocks int;
    v_technician uuid;
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme oluşturma yetkiniz yok');
    END IF;
    SELECT * INTO v_stage FROM internal.contract_creation_stagings s
    WHERE s.session_id = commit_staged_contract.session_id AND s.staged_by = auth.uid() FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Hazırlanmış sözleşme bulunamadı', 'code', 'not_staged');
    END IF;
    c := v_stage.customer;
    b := v_stage.building;
    k := v_stage.contract;
    -- what changed since the staging (a taken e-mail, a removed PDF...) refuses it now
    v_refusal := internal.contract_creation_refusal(c, b, v_stage.elevators, k, v_stage.staged_by);
    IF v_refusal IS NOT NULL THEN
        RETURN jsonb_build_object('success', false, 'error', v_refusal);
    END IF;

    v_customer := (c ->> 'id')::uuid;
    v_building := (b ->> 'id')::uuid;
    v_contract := (k ->> 'id')::uuid;
    v_start := internal.staged_time(k, 'startDate') AT TIME ZONE firm.zone();
    v_end := internal.staged_time(k, 'endDate') AT TIME ZONE firm.zone();
    SELECT coalesce(sum((e ->> 'monthlyMaintenanceFee')::numeric), 0),
           coalesce(bool_or(coalesce((e ->> 'hasWarranty')::boolean, false)), false),
           max(CASE WHEN coalesce((e ->> 'hasWarranty')::boolean, false)
                    THEN internal.staged_time(e, 'warrantyEndDate') AT TIME ZONE firm.zone() END),
           array_agg(e ->> 'id' ORDER BY o)
    INTO v_fee, v_has_warranty, v_warranty_end, v_ids
    FROM jsonb_array_elements(v_stage.elevators) WITH ORDINALITY AS x(e, o);
    -- the building's technician: a technician's own contract is his; a
    -- manager names the one he chose, an active technician
    IF auth.is_technician() THEN
        v_technician := auth.uid();
    ELSIF internal.staged_text(b, 'primaryTechnicianId') IS NOT NULL THEN
        SELECT p.id INTO v_technician FROM public.profiles p
        WHERE p.id::text = internal.staged_text(b, 'primaryTechnicianId') AND p.role = 'technician' AND p.is_active;
        IF v_technician IS NULL THEN
            RETURN jsonb_build_object('success', false, 'error', 'Sorumlu teknisyen bulunamadı');
        END IF;
    END IF;

    BEGIN
        -- the customer
        IF NOT EXISTS (SELECT 1 FROM public.profiles p WHERE p.id = v_customer) THEN
            v_email := lower(internal.staged_text(c, 'email'));
            v_login := lower(nullif(btrim(sign_in_email), ''));
            IF v_login IS NULL OR EXISTS (SELECT 1 FROM auth.users u WHERE u.email = v_login) THEN
                v_login := v_email;
            END IF;
            INSERT INTO auth.users (id, email, encrypted_password, phone)
            VALUES (v_customer, v_login,
                    coalesce(password_hash,
                             internal.crypt(encode(internal.gen_random_bytes(24), 'base64'), internal.gen_salt('bf'))),
                    internal.staged_text(c, 'phone'));
            INSERT INTO public.profiles (id, email, name, phone, role, identity_number, customer_code, building_name,
                                         company_name, is_company, sms_notification, email_notification, status,
                                         is_active, title)
            VALUES (v_customer, v_email, internal.staged_text(c, 'fullName'), internal.staged_text(c, 'phone'),
                    'buildingManager', internal.staged_text(c, 'identityNumber'),
                    coalesce(internal.staged_text(c, 'customerCode'), internal.next_customer_code()),
                    internal.staged_text(b, 'name'), coalesce(internal.staged_text(c, 'companyName'), ''),
                    coalesce((c ->> 'isCompany')::boolean, false),
                    coalesce((c ->> 'smsNotification')::boolean, true),
                    coalesce((c ->> 'emailNotification')::boolean, true), 'active', true,
                    coalesce(internal.staged_text(c, 'title'), 'Site Yöneticisi'));
        END IF;

        -- the building and its blocks
        SELECT count(DISTINCT internal.staged_text(e, 'blockName')) INTO v_blocks
        FROM jsonb_array_elements(v_stage.elevators) e;
        INSERT INTO public.buildings (id, name, address, district, province, city, state, country, zip_code,
                                      number_of_floors, number_of_blocks, type, elevator_ids, manager_id, latitude,
                                      longitude, is_active, status, tax_number, tax_office, primary_technician_id)
        VALUES (v_building, internal.staged_text(b, 'name'), internal.staged_text(b, 'address'),
                internal.staged_text(b, 'district'), internal.staged_text(b, 'province'),
                internal.staged_text(b, 'district'), internal.staged_text(b, 'province'), 'Turkey',
                coalesce(internal.staged_text(b, 'zipCode'), '00000'),
                CASE WHEN jsonb_typeof(b -> 'floorCount') = 'number' THEN (b ->> 'floorCount')::numeric::int ELSE 1 END,
                CASE WHEN jsonb_typeof(b -> 'apartmentCount') = 'number' THEN (b ->> 'apartmentCount')::numeric::int
                     ELSE greatest(v_blocks, 1) END,
                coalesce(internal.staged_text(b, 'buildingType'), 'apartment'), v_ids, v_customer,
                CASE WHEN jsonb_typeof(b -> 'latitude') = 'number' THEN (b ->> 'latitude')::double precision END,
                CASE WHEN jsonb_typeof(b -> 'longitude') = 'number' THEN (b ->> 'longitude')::double precision END,
                true, 'active', internal.staged_text(b, 'taxNumber'), internal.staged_text(b, 'taxOffice'), v_technician);
        INSERT INTO public.blocks (building_id, name)
        SELECT v_building, n FROM (
            SELECT internal.staged_text(e, 'blockName') AS n, min(o) AS first
            FROM jsonb_array_elements(v_stage.elevators) WITH ORDINALITY AS x(e, o)
            WHERE internal.staged_text(e, 'blockName') IS NOT NULL GROUP BY 1) named
        ORDER BY first;

        -- the elevators
        INSERT INTO public.elevators (id, building_id, block_id, building_name, block_name, serial_number,
            manufacturer, model, custom_label, name, province, district, address, elevator_type, label_color,
            capacity_kg, capacity_persons, floors_served, monthly_maintenance_fee, include_in_maintenance,
            has_warranty, warranty_end_date, installation_date, contract_start_date, contract_end_date,
            technical_specifications, status, is_active, technician_id)
        SELECT e ->> 'id', v_building,
               (SELECT bl.id FROM public.blocks bl
                WHERE bl.building_id = v_building AND bl.name = internal.staged_text(e, 'blockName')),
               internal.staged_text(b, 'name'), internal.staged_text(e, 'blockName'),
               internal.staged_text(e, 'serialNumber'), internal.staged_text(e, 'manufacturer'),
               internal.staged_text(e, 'model'),
               coalesce(internal.staged_text(e, 'blockName'), 'ANA Blok') || ' Asansör - '
                   || internal.staged_text(e, 'serialNumber'),
               internal.staged_text(e, 'serialNumber'), internal.staged_text(b, 'province'),
               internal.staged_text(b, 'district'), internal.staged_text(b, 'address'),
               coalesce(internal.staged_text(e, 'elevatorType'), 'passenger'), 'blue',
               (e ->> 'capacityKg')::numeric::int, round((e ->> 'capacityKg')::numeric / 75)::int,
               (e ->> 'floorsServed')::numeric::int, (e ->> 'monthlyMaintenanceFee')::numeric, true,
               coalesce((e ->> 'hasWarranty')::boolean, false),
               CASE WHEN coalesce((e ->> 'hasWarranty')::boolean, false)
                    THEN internal.staged_time(e, 'warrantyEndDate') AT TIME ZONE firm.zone() END,
               coalesce(internal.staged_time(e, 'installationDate') AT TIME ZONE firm.zone(), v_start), v_start, v_end,
               CASE WHEN jsonb_typeof(e -> 'technicalSpecifications') = 'object' THEN e -> 'technicalSpecifications'
                    ELSE '{}'::jsonb END,
               'active', true, v_technician
        FROM jsonb_array_elements(v_stage.elevators) WITH ORDINALITY AS x(e, o) ORDER BY o;

        -- the building in its customer's list and in its technician's
        UPDATE public.profiles p
           SET building_ids = array_append(p.building_ids, v_building::text), updated_at = now()
         WHERE p.id IN (v_customer, v_technician) AND NOT (v_building::text = ANY (p.building_ids));

        -- the contract, under the number printed on its PDF
        v_number := internal.staged_text(k, 'documentNumber');
        IF v_number IS NULL THEN
            v_number := public.generate_contract_document_number() ->> 'documentNumber';
        END IF;
        INSERT INTO public.contracts (id, document_number, title, status, customer_id, building_id, created_by,
            customer_name, building_name, contract_start_date, contract_end_date, monthly_maintenance_fee,
            has_warranty, warranty_end_date, file_path, contract_details, contract_source)
        VALUES (v_contract, v_number, internal.staged_text(k, 'title'), 'active', v_customer, v_building,
                (SELECT p.id FROM public.profiles p WHERE p.id = auth.uid()),
                (SELECT p.name FROM public.profiles p WHERE p.id = v_customer), internal.staged_text(b, 'name'),
                v_start, v_end, v_fee, v_has_warranty, v_warranty_end, v_stage.pdf_path,
                CASE WHEN jsonb_typeof(k -> 'contractDetails') = 'object' THEN k -> 'contractDetails' ELSE '{}'::jsonb END
                    || jsonb_build_object('documentNumber', v_number, 'pdfSize', k -> 'pdfSize'),
                'new');
        INSERT INTO public.contract_elevator_links (contract_id, elevator_id, status)
        SELECT v_contract, id, 'active' FROM unnest(v_ids) AS id;
    EXCEPTION WHEN others THEN
        -- nothing of the session was written; the stage stays for the clean-up
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme kaydedilemedi: ' || SQLERRM);
    END;

    DELETE FROM internal.contract_document_numbers n WHERE n.document_number = v_number;
    DELETE FROM internal.contract_creation_stagings s WHERE s.session_id = v_stage.session_id;
    RETURN jsonb_build_object('success', true, 'contractId', v_contract, 'customerId', v_customer,
                              'buildingId', v_building, 'elevatorIds', to_jsonb(v_ids),
                              'documentNumber', v_number);
END
$$;
