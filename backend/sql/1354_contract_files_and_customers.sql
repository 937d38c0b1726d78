-- A contract's file stays its customer's and a contract follows its
-- customer's technician rules.
-- - A staged contract (new or renewed) names a PDF the staging user stored
--   himself that is no contract's file yet; checked when it is staged and
--   again at the commit, so two stagings of one file make one contract.
-- - No contract takes a file that is already a contract of another customer,
--   on any path a caller writes it (table, actions, procedures).
-- - A technician stages a contract for an existing customer only when the
--   customer is one of his buildings' (or has no building yet); a new
--   customer's phone belongs to nobody else yet.

-- The key of a contract file in the "contracts" bucket, from the forms the
-- program stores (the bare key, "contracts/<key>" or a storage address). In
-- the schema callers use: the index below evaluates it on their writes.
CREATE FUNCTION logic.contract_file_key(p_path text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(regexp_replace(btrim(coalesce(p_path, '')), '^(.*/)?contracts/', ''), '')
$$;

CREATE INDEX contracts_file_key_idx ON public.contracts (logic.contract_file_key(file_path))
    WHERE logic.contract_file_key(file_path) IS NOT NULL;

-- Why a staged PDF cannot be the staging's file, or null.
CREATE FUNCTION internal.staged_file_refusal(p_key text, p_staged_by uuid) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT CASE
        WHEN NOT EXISTS (SELECT 1 FROM storage.objects o WHERE o.bucket_id = 'contracts'
                         AND o.name = logic.contract_file_key(p_key) AND o.owner = p_staged_by)
            THEN 'Sözleşme PDF dosyası sunucuda bulunamadı'
        WHEN EXISTS (SELECT 1 FROM public.contracts c
                     WHERE logic.contract_file_key(c.file_path) = logic.contract_file_key(p_key))
            THEN 'Bu PDF dosyası başka bir sözleşmeye ait'
    END
$$;

CREATE OR REPLACE FUNCTION internal.contract_creation_refusal(p_customer jsonb, p_building jsonb, p_elevators jsonb, p_contract jsonb, p_staged_by uuid)
 RETURNS text
 LANGUAGE plpgsql
 STABLE SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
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
    v_file_refusal text;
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
        -- a technician's contract for an existing customer is one of his
        -- buildings' customers (or one with no building yet)
        IF EXISTS (SELECT 1 FROM public.profiles s WHERE s.id = p_staged_by AND s.role = 'technician')
           AND EXISTS (SELECT 1 FROM public.buildings b WHERE b.manager_id = v_existing.id)
           AND NOT EXISTS (SELECT 1 FROM public.buildings b
                           WHERE b.manager_id = v_existing.id
                             AND (b.primary_technician_id = p_staged_by
                                  OR b.id::text = ANY (coalesce((SELECT s.building_ids FROM public.profiles s
                                                                 WHERE s.id = p_staged_by), '{}')))) THEN
            RETURN 'Bu müşterinin sözleşmesini yalnızca binalarının teknisyeni veya bir yönetici oluşturabilir';
        END IF;
    ELSIF EXISTS (SELECT 1 FROM auth.users u WHERE u.id = v_customer_id::uuid) THEN
        RETURN 'Müşteri kimliği geçersiz';
    ELSIF EXISTS (SELECT 1 FROM auth.users u WHERE u.email = v_email)
          OR EXISTS (SELECT 1 FROM public.profiles p WHERE lower(p.email) = v_email) THEN
        RETURN 'Bu e-posta adresi başka bir hesapta kayıtlı';
    ELSIF EXISTS (SELECT 1 FROM public.profiles p
                  WHERE logic.phone_owner_key(p.phone) = logic.phone_owner_key(internal.staged_text(p_customer, 'phone'))) THEN
        RETURN 'Bu telefon numarası başka bir hesapta kayıtlı';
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
    v_file_refusal := internal.staged_file_refusal(v_key, p_staged_by);
    IF v_file_refusal IS NOT NULL THEN
        RETURN v_file_refusal;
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
$function$;

CREATE OR REPLACE FUNCTION public.stage_contract_renewal(session_id uuid, original_contract_id uuid, new_start_date timestamp without time zone, new_end_date timestamp without time zone, new_monthly_fee numeric, new_title text, contract_details jsonb, pdf_path text, document_number text DEFAULT NULL::text, sms_notification boolean DEFAULT true, email_notification boolean DEFAULT true)
 RETURNS jsonb
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
DECLARE
    v_contract public.contracts%ROWTYPE;
    v_refusal text;
    v_key text := regexp_replace(coalesce(pdf_path, ''), '^contracts/', '');
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme yenileme yetkiniz yok');
    END IF;
    SELECT * INTO v_contract FROM public.contracts c WHERE c.id = stage_contract_renewal.original_contract_id;
    IF NOT auth.may_renew_contract(v_contract) THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme bulunamadı', 'code', 'not_renewable');
    END IF;
    v_refusal := internal.contract_renewal_refusal(v_contract);
    IF v_refusal IS NOT NULL THEN
        RETURN jsonb_build_object('success', false, 'error', v_refusal, 'code', 'not_renewable');
    END IF;
    IF new_start_date IS NULL OR new_end_date IS NULL OR new_end_date <= new_start_date THEN
        RETURN jsonb_build_object('success', false, 'error', 'Bitiş tarihi başlangıç tarihinden sonra olmalıdır');
    END IF;
    IF new_monthly_fee IS NULL OR new_monthly_fee < 0 THEN
        RETURN jsonb_build_object('success', false, 'error', 'Aylık ücret geçersiz');
    END IF;
    IF jsonb_typeof(contract_details) IS DISTINCT FROM 'object' THEN
        RETURN jsonb_build_object('success', false, 'error', 'contractDetails must be a map');
    END IF;
    -- the PDF must be stored: a file kept only on one device is no contract file
    v_refusal := internal.staged_file_refusal(v_key, auth.uid());
    IF v_refusal IS NOT NULL THEN
        RETURN jsonb_build_object('success', false, 'error', v_refusal, 'code', 'pdf_missing');
    END IF;
    IF document_number IS NOT NULL AND NOT EXISTS (
            SELECT 1 FROM internal.contract_document_numbers n
            WHERE n.document_number = stage_contract_renewal.document_number AND n.reserved_by = auth.uid()) THEN
        RETURN jsonb_build_object('success', false, 'error', 'Belge numarası geçersiz');
    END IF;
    INSERT INTO internal.contract_renewal_stagings AS s (session_id, original_contract_id, staged_by, new_start_date,
        new_end_date, new_monthly_fee, new_title, contract_details, pdf_path, document_number, sms_notification,
        email_notification)
    VALUES (session_id, v_contract.id, auth.uid(), new_start_date AT TIME ZONE firm.zone(), new_end_date AT TIME ZONE firm.zone(),
            new_monthly_fee, coalesce(new_title, ''), contract_details, v_key, document_number,
            coalesce(sms_notification, true), coalesce(email_notification, true))
    ON CONFLICT ON CONSTRAINT contract_renewal_stagings_pkey DO NOTHING;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Bu oturum zaten kullanılmış');
    END IF;
    RETURN jsonb_build_object('success', true, 'sessionId', session_id);
END
$function$;

-- A contract's file, written by a caller on any path, is no other
-- customer's contract file. (The server's own steps and the demo data,
-- which run without a caller, are left to themselves.)
CREATE FUNCTION internal.guard_contract_file() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_key text := logic.contract_file_key(NEW.file_path);
BEGIN
    -- the firm's default contract document ("<yyyy-MM>/sozlesme_sistem.pdf"), which an imported
    -- contract names until its own file is stored, is nobody's
    IF auth.uid() IS NULL OR v_key IS NULL OR v_key ~ '^[0-9]{4}-[0-9]{2}/sozlesme_sistem\.pdf$'
       OR (TG_OP = 'UPDATE' AND v_key IS NOT DISTINCT FROM logic.contract_file_key(OLD.file_path)) THEN
        RETURN NEW;
    END IF;
    IF EXISTS (SELECT 1 FROM public.contracts c
               WHERE logic.contract_file_key(c.file_path) = v_key AND c.id <> NEW.id
                 AND c.customer_id IS DISTINCT FROM NEW.customer_id) THEN
        RAISE EXCEPTION 'Bu PDF dosyası başka bir sözleşmeye ait' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
-- (A contract moved to another customer takes its own file with it.)
CREATE TRIGGER contracts_guard_file BEFORE INSERT OR UPDATE OF file_path ON public.contracts
    FOR EACH ROW EXECUTE FUNCTION internal.guard_contract_file();

REVOKE ALL ON FUNCTION internal.staged_file_refusal(text, uuid),
    internal.guard_contract_file() FROM PUBLIC;
