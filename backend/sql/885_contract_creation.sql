-- A new contract from the contract wizard in two phases: the program stages
-- the customer, building, elevators and contract header under a session id,
-- then commits them in one transaction; a failed attempt is cleaned up. The
-- staff create contracts; a session belongs to whoever staged it. The PDF
-- must be stored in the "contracts" bucket (a file only queued on a device is
-- no contract file) and the document number printed on it is the one the
-- contract keeps. The contract's fee and warranty come from its elevators.

CREATE TABLE internal.contract_creation_stagings (
    session_id uuid PRIMARY KEY,
    staged_by uuid NOT NULL,
    customer jsonb NOT NULL,
    building jsonb NOT NULL,
    elevators jsonb NOT NULL,
    contract jsonb NOT NULL,
    pdf_path text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX contract_creation_stagings_staged_by_idx ON internal.contract_creation_stagings (staged_by);

-- A non-blank text of a staged map.
CREATE FUNCTION internal.staged_text(p_map jsonb, p_key text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(btrim(CASE WHEN jsonb_typeof(p_map -> p_key) = 'string' THEN p_map ->> p_key END), '')
$$;

-- A local date-time of the program ("2026-01-31T10:00:00.000"), null when unreadable.
CREATE FUNCTION internal.staged_time(p_map jsonb, p_key text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN (internal.staged_text(p_map, p_key))::timestamp;
EXCEPTION WHEN others THEN
    RETURN NULL;
END
$$;

-- Why the staged request cannot become a contract, or null. Checked when it is
-- staged and again when it is committed.
CREATE FUNCTION internal.contract_creation_refusal(p_customer jsonb, p_building jsonb, p_elevators jsonb,
                                                   p_contract jsonb, p_staged_by uuid) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_customer_id text := internal.staged_text(p_customer, 'id');
    v_existing public.profiles%ROWTYPE;
    v_email text := lower(coalesce(internal.staged_text(p_customer, 'email'), ''));
    v_key text := regexp_replace(coalesce(internal.staged_text(p_contract, 'pdfPath'), ''), '^contracts/', '');
    v_number text := internal.staged_text(p_contract, 'documentNumber');
    v_start timestamp := internal.staged_time(p_contract, 'startDate');
    v_end timestamp := internal.staged_time(p_contract, 'endDate');
    v_elevator jsonb;
    v_ids text[] := '{}';
    v_n int := 0;
BEGIN
    IF jsonb_typeof(p_customer) IS DISTINCT FROM 'object' OR jsonb_typeof(p_building) IS DISTINCT FROM 'object'
       OR jsonb_typeof(p_contract) IS DISTINCT FROM 'object' OR jsonb_typeof(p_elevators) IS DISTINCT FROM 'array' THEN
        RETURN 'customer, building and contract must be maps and elevators a list';
    END IF;
    -- the customer
    IF v_customer_id IS NULL OR v_customer_id !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN
        RETURN 'Müşteri kimliği geçersiz';
    END IF;
    IF internal.staged_text(p_customer, 'fullName') IS NULL THEN RETURN 'Müşteri adı boş olamaz'; END IF;
    IF position('@' IN v_email) = 0 THEN RETURN 'Geçerli bir e-posta adresi gereklidir'; END IF;
    IF internal.staged_text(p_customer, 'phone') IS NULL THEN RETURN 'Telefon numarası boş olamaz'; END IF;
    SELECT * INTO v_existing FROM public.profiles p WHERE p.id = v_customer_id::uuid;
    IF FOUND THEN
        IF v_existing.role <> 'buildingManager' THEN
            RETURN 'Bu hesap bir müşteri hesabı değil';
        END IF;
    ELSIF EXISTS (SELECT 1 FROM auth.users u WHERE u.id = v_customer_id::uuid) THEN
        RETURN 'Müşteri kimliği geçersiz';
    ELSIF EXISTS (SELECT 1 FROM auth.users u WHERE u.email = v_email)
          OR EXISTS (SELECT 1 FROM public.profiles p WHERE lower(p.email) = v_email) THEN
        RETURN 'Bu e-posta adresi başka bir hesapta kayıtlı';
    END IF;
    -- the building
    IF internal.staged_text(p_building, 'id') IS NULL
       OR internal.staged_text(p_building, 'id') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN
        RETURN 'Bina kimliği geçersiz';
    END IF;
    IF EXISTS (SELECT 1 FROM public.buildings b WHERE b.id = (p_building ->> 'id')::uuid) THEN
        RETURN 'Bu bina zaten kayıtlı';
    END IF;
    IF internal.staged_text(p_building, 'name') IS NULL THEN RETURN 'Bina adı boş olamaz'; END IF;
    IF internal.staged_text(p_building, 'address') IS NULL THEN RETURN 'Adres boş olamaz'; END IF;
    IF internal.staged_text(p_building, 'province') IS NULL THEN RETURN 'İl seçilmelidir'; END IF;
    IF internal.staged_text(p_building, 'district') IS NULL THEN RETURN 'İlçe seçilmelidir'; END IF;
    -- the elevators
    IF jsonb_array_length(p_elevators) = 0 THEN RETURN 'En az bir asansör gereklidir'; END IF;
    IF jsonb_array_length(p_elevators) > 15 THEN RETURN 'Bir sözleşme en fazla 15 asansör kapsar'; END IF;
    FOR v_elevator IN SELECT value FROM jsonb_array_elements(p_elevators) LOOP
        v_n := v_n + 1;
        IF jsonb_typeof(v_elevator) IS DISTINCT FROM 'object' OR internal.staged_text(v_elevator, 'id') IS NULL THEN
            RETURN 'Asansör ' || v_n || ': kimlik eksik';
        END IF;
        IF internal.staged_text(v_elevator, 'serialNumber') IS NULL THEN
            RETURN 'Asansör ' || v_n || ': Seri numarası boş olamaz';
        END IF;
        IF internal.staged_text(v_elevator, 'manufacturer') IS NULL THEN
            RETURN 'Asansör ' || v_n || ': Üretici firma boş olamaz';
        END IF;
        IF jsonb_typeof(v_elevator -> 'capacityKg') IS DISTINCT FROM 'number' OR (v_elevator ->> 'capacityKg')::numeric < 1 THEN
            RETURN 'Asansör ' || v_n || ': Geçerli bir kapasite girilmelidir';
        END IF;
        IF jsonb_typeof(v_elevator -> 'floorsServed') IS DISTINCT FROM 'number' OR (v_elevator ->> 'floorsServed')::numeric < 1 THEN
            RETURN 'Asansör ' || v_n || ': Kat sayısı en az 1 olmalıdır';
        END IF;
        IF jsonb_typeof(v_elevator -> 'monthlyMaintenanceFee') IS DISTINCT FROM 'number'
           OR (v_elevator ->> 'monthlyMaintenanceFee')::numeric < 0 THEN
            RETURN 'Asansör ' || v_n || ': Aylık ücret geçersiz';
        END IF;
        IF (v_elevator ->> 'id') = ANY (v_ids) OR EXISTS (SELECT 1 FROM public.elevators e WHERE e.id = v_elevator ->> 'id') THEN
            RETURN 'Asansör ' || v_n || ': bu kimlikte bir asansör zaten var';
        END IF;
        v_ids := v_ids || (v_elevator ->> 'id');
    END LOOP;
    -- the contract
    IF internal.staged_text(p_contract, 'id') IS NULL
       OR internal.staged_text(p_contract, 'id') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
       OR EXISTS (SELECT 1 FROM public.contracts c WHERE c.id = (p_contract ->> 'id')::uuid) THEN
        RETURN 'Sözleşme kimliği geçersiz';
    END IF;
    IF internal.staged_text(p_contract, 'title') IS NULL THEN RETURN 'Sözleşme başlığı boş olamaz'; END IF;
    IF v_start IS NULL OR v_end IS NULL OR v_end <= v_start THEN
        RETURN 'Bitiş tarihi başlangıç tarihinden sonra olmalıdır';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM storage.objects o WHERE o.bucket_id = 'contracts' AND o.name = v_key) THEN
        RETURN 'Sözleşme PDF dosyası sunucuda bulunamadı';
    END IF;
    IF v_number IS NOT NULL THEN
        IF NOT EXISTS (SELECT 1 FROM internal.contract_document_numbers n
                       WHERE n.document_number = v_number AND n.reserved_by = p_staged_by) THEN
            RETURN 'Belge numarası geçersiz';
        END IF;
        IF EXISTS (SELECT 1 FROM public.contracts c WHERE c.document_number = v_number) THEN
            RETURN 'Bu belge numarası başka bir sözleşmede kullanılmış';
        END IF;
    END IF;
    RETURN NULL;
END
$$;

CREATE FUNCTION public.stage_new_contract(session_id uuid, customer jsonb, building jsonb, elevators jsonb,
                                          contract jsonb) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_refusal text;
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme oluşturma yetkiniz yok');
    END IF;
    IF session_id IS NULL THEN
        RETURN jsonb_build_object('success', false, 'error', 'sessionId is required');
    END IF;
    v_refusal := internal.contract_creation_refusal(customer, building, elevators, contract, auth.uid());
    IF v_refusal IS NOT NULL THEN
        RETURN jsonb_build_object('success', false, 'error', v_refusal);
    END IF;
    INSERT INTO internal.contract_creation_stagings AS s (session_id, staged_by, customer, building, elevators,
                                                          contract, pdf_path)
    VALUES (stage_new_contract.session_id, auth.uid(), customer, building, elevators, contract,
            regexp_replace(contract ->> 'pdfPath', '^contracts/', ''))
    ON CONFLICT ON CONSTRAINT contract_creation_stagings_pkey DO NOTHING;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Bu oturum zaten kullanılmış');
    END IF;
    RETURN jsonb_build_object('success', true, 'sessionId', stage_new_contract.session_id);
END
$$;

-- Writes the staged session: the customer's account (a new one, as a
-- building manager, or the existing customer), the building with its blocks,
-- the elevators and the contract with its elevator links, all or nothing.
-- sign_in_email: the address a new customer signs in with (his own when none
-- or when taken); password_hash: his initial password (a random one when none;
-- he sets his own through the password reset by phone).
CREATE FUNCTION public.commit_staged_contract(session_id uuid, sign_in_email text DEFAULT NULL,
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
    v_start := internal.staged_time(k, 'startDate') AT TIME ZONE 'UTC';
    v_end := internal.staged_time(k, 'endDate') AT TIME ZONE 'UTC';
    SELECT coalesce(sum((e ->> 'monthlyMaintenanceFee')::numeric), 0),
           coalesce(bool_or(coalesce((e ->> 'hasWarranty')::boolean, false)), false),
           max(CASE WHEN coalesce((e ->> 'hasWarranty')::boolean, false)
                    THEN internal.staged_time(e, 'warrantyEndDate') AT TIME ZONE 'UTC' END),
           array_agg(e ->> 'id' ORDER BY o)
    INTO v_fee, v_has_warranty, v_warranty_end, v_ids
    FROM jsonb_array_elements(v_stage.elevators) WITH ORDINALITY AS x(e, o);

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
                                      longitude, is_active, status, tax_number, tax_office)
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
                true, 'active', internal.staged_text(b, 'taxNumber'), internal.staged_text(b, 'taxOffice'));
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
            technical_specifications, status, is_active)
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
                    THEN internal.staged_time(e, 'warrantyEndDate') AT TIME ZONE 'UTC' END,
               coalesce(internal.staged_time(e, 'installationDate') AT TIME ZONE 'UTC', v_start), v_start, v_end,
               CASE WHEN jsonb_typeof(e -> 'technicalSpecifications') = 'object' THEN e -> 'technicalSpecifications'
                    ELSE '{}'::jsonb END,
               'active', true
        FROM jsonb_array_elements(v_stage.elevators) WITH ORDINALITY AS x(e, o) ORDER BY o;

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

-- Drops the caller's staged session; its stored PDF, when no contract names
-- it, is returned for the caller to remove. Unknown sessions are no failure.
CREATE FUNCTION public.cleanup_staged_contract(session_id uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_path text;
    v_orphans jsonb := '[]'::jsonb;
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme oluşturma yetkiniz yok');
    END IF;
    DELETE FROM internal.contract_creation_stagings s
    WHERE s.session_id = cleanup_staged_contract.session_id AND s.staged_by = auth.uid()
    RETURNING s.pdf_path INTO v_path;
    IF v_path IS NOT NULL AND EXISTS (
            SELECT 1 FROM storage.objects o WHERE o.bucket_id = 'contracts' AND o.name = v_path AND o.owner = auth.uid())
       AND NOT EXISTS (SELECT 1 FROM public.contracts c WHERE c.file_path IN (v_path, 'contracts/' || v_path))
       AND NOT EXISTS (SELECT 1 FROM internal.contract_creation_stagings s WHERE s.pdf_path = v_path)
       AND NOT EXISTS (SELECT 1 FROM internal.contract_renewal_stagings s WHERE s.pdf_path = v_path) THEN
        v_orphans := jsonb_build_array(v_path);
    END IF;
    RETURN jsonb_build_object('success', true, 'orphanFiles', v_orphans);
END
$$;

REVOKE ALL ON FUNCTION internal.staged_text(jsonb, text), internal.staged_time(jsonb, text),
    internal.contract_creation_refusal(jsonb, jsonb, jsonb, jsonb, uuid),
    public.stage_new_contract(uuid, jsonb, jsonb, jsonb, jsonb), public.commit_staged_contract(uuid, text, text),
    public.cleanup_staged_contract(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.stage_new_contract(uuid, jsonb, jsonb, jsonb, jsonb),
    public.commit_staged_contract(uuid, text, text), public.cleanup_staged_contract(uuid)
    TO authenticated, service_role;
