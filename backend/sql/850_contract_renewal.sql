-- A contract's renewal in two phases: the program stages the new period,
-- fees, details and stored PDF under a session id, then commits it; a failed
-- attempt is cleaned up. The staff renew (technicians in the field, managers);
-- a contract is renewed once. Document numbers of new contracts come from one
-- sequence and are reserved for whoever drew them, so the renewed PDF can
-- carry the number the new contract will have.

CREATE SEQUENCE internal.contract_document_number_seq START 1000;

CREATE TABLE internal.contract_document_numbers (
    document_number text PRIMARY KEY,
    reserved_by uuid NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE internal.contract_renewal_stagings (
    session_id uuid PRIMARY KEY,
    original_contract_id uuid NOT NULL REFERENCES public.contracts (id) ON DELETE CASCADE,
    staged_by uuid NOT NULL,
    new_start_date timestamptz NOT NULL,
    new_end_date timestamptz NOT NULL,
    new_monthly_fee numeric NOT NULL,
    new_title text NOT NULL,
    contract_details jsonb NOT NULL,
    pdf_path text NOT NULL,
    document_number text,
    sms_notification boolean NOT NULL DEFAULT true,
    email_notification boolean NOT NULL DEFAULT true,
    created_at timestamptz NOT NULL DEFAULT now()
);

-- Two renewals of one contract cannot both commit, however they race.
CREATE UNIQUE INDEX contracts_one_renewal_idx ON public.contracts (original_contract_id)
    WHERE contract_source = 'renewal';

-- A new document number "SZL-<year>-<n>", reserved for the caller.
CREATE FUNCTION public.generate_contract_document_number() RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_number text;
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Only the firm''s staff may draw document numbers');
    END IF;
    LOOP
        v_number := 'SZL-' || extract(year FROM now())::int || '-' || lpad(nextval('internal.contract_document_number_seq')::text, 4, '0');
        EXIT WHEN NOT EXISTS (SELECT 1 FROM public.contracts c WHERE c.document_number = v_number);
    END LOOP;
    INSERT INTO internal.contract_document_numbers (document_number, reserved_by) VALUES (v_number, auth.uid());
    RETURN jsonb_build_object('success', true, 'documentNumber', v_number);
END
$$;

-- Why a contract cannot be renewed now, or null.
CREATE FUNCTION internal.contract_renewal_refusal(p_contract public.contracts) RETURNS text
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT CASE
        WHEN p_contract.id IS NULL THEN 'Sözleşme bulunamadı'
        WHEN p_contract.status IN ('renewed', 'replaced')
             OR EXISTS (SELECT 1 FROM public.contracts c WHERE c.original_contract_id = p_contract.id
                                                          AND c.contract_source = 'renewal')
            THEN 'Bu sözleşme zaten yenilenmiş'
        WHEN p_contract.status = 'cancelled' THEN 'İptal edilmiş bir sözleşme yenilenemez'
    END
$$;

CREATE FUNCTION public.stage_contract_renewal(session_id uuid, original_contract_id uuid, new_start_date timestamp,
                                              new_end_date timestamp, new_monthly_fee numeric, new_title text,
                                              contract_details jsonb, pdf_path text, document_number text DEFAULT NULL,
                                              sms_notification boolean DEFAULT true,
                                              email_notification boolean DEFAULT true) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_contract public.contracts%ROWTYPE;
    v_refusal text;
    v_key text := regexp_replace(coalesce(pdf_path, ''), '^contracts/', '');
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme yenileme yetkiniz yok');
    END IF;
    SELECT * INTO v_contract FROM public.contracts c WHERE c.id = stage_contract_renewal.original_contract_id;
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
    IF NOT EXISTS (SELECT 1 FROM storage.objects o WHERE o.bucket_id = 'contracts' AND o.name = v_key) THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme PDF dosyası sunucuda bulunamadı', 'code', 'pdf_missing');
    END IF;
    IF document_number IS NOT NULL AND NOT EXISTS (
            SELECT 1 FROM internal.contract_document_numbers n
            WHERE n.document_number = stage_contract_renewal.document_number AND n.reserved_by = auth.uid()) THEN
        RETURN jsonb_build_object('success', false, 'error', 'Belge numarası geçersiz');
    END IF;
    INSERT INTO internal.contract_renewal_stagings AS s (session_id, original_contract_id, staged_by, new_start_date,
        new_end_date, new_monthly_fee, new_title, contract_details, pdf_path, document_number, sms_notification,
        email_notification)
    VALUES (session_id, v_contract.id, auth.uid(), new_start_date AT TIME ZONE 'UTC', new_end_date AT TIME ZONE 'UTC',
            new_monthly_fee, coalesce(new_title, ''), contract_details, v_key, document_number,
            coalesce(sms_notification, true), coalesce(email_notification, true))
    ON CONFLICT ON CONSTRAINT contract_renewal_stagings_pkey DO NOTHING;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Bu oturum zaten kullanılmış');
    END IF;
    RETURN jsonb_build_object('success', true, 'sessionId', session_id);
END
$$;

CREATE FUNCTION public.commit_staged_renewal(session_id uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_stage internal.contract_renewal_stagings%ROWTYPE;
    v_contract public.contracts%ROWTYPE;
    v_refusal text;
    v_number text;
    v_id uuid;
    v_elevators jsonb;
    v_has_warranty boolean;
    v_warranty_end timestamptz;
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme yenileme yetkiniz yok');
    END IF;
    SELECT * INTO v_stage FROM internal.contract_renewal_stagings s
    WHERE s.session_id = commit_staged_renewal.session_id AND s.staged_by = auth.uid() FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Hazırlanmış yenileme bulunamadı', 'code', 'not_staged');
    END IF;
    SELECT * INTO v_contract FROM public.contracts c WHERE c.id = v_stage.original_contract_id FOR UPDATE;
    v_refusal := internal.contract_renewal_refusal(v_contract);
    IF v_refusal IS NOT NULL THEN
        RETURN jsonb_build_object('success', false, 'error', v_refusal, 'code', 'not_renewable');
    END IF;

    v_number := v_stage.document_number;
    IF v_number IS NULL OR EXISTS (SELECT 1 FROM public.contracts c WHERE c.document_number = v_number) THEN
        v_number := public.generate_contract_document_number() ->> 'documentNumber';
    END IF;
    v_elevators := coalesce(v_stage.contract_details #> '{elevatorInfo,elevators}', '[]'::jsonb);
    IF jsonb_typeof(v_elevators) <> 'array' THEN
        v_elevators := '[]'::jsonb;
    END IF;
    SELECT coalesce(bool_or(coalesce((e ->> 'hasWarranty')::boolean, false)), false),
           max(CASE WHEN coalesce((e ->> 'hasWarranty')::boolean, false) THEN (e ->> 'warrantyEndDate')::timestamptz END)
    INTO v_has_warranty, v_warranty_end
    FROM jsonb_array_elements(v_elevators) e WHERE jsonb_typeof(e) = 'object';

    INSERT INTO public.contracts (document_number, title, status, customer_id, building_id, created_by, customer_name,
        building_name, contract_start_date, contract_end_date, monthly_maintenance_fee, has_warranty, warranty_end_date,
        file_path, contract_details, original_contract_id, contract_source)
    VALUES (v_number, v_stage.new_title, 'active', v_contract.customer_id, v_contract.building_id, auth.uid(),
            v_contract.customer_name, v_contract.building_name, v_stage.new_start_date, v_stage.new_end_date,
            v_stage.new_monthly_fee, v_has_warranty, v_warranty_end, v_stage.pdf_path,
            v_stage.contract_details || jsonb_build_object('documentNumber', v_number), v_contract.id, 'renewal')
    RETURNING id INTO v_id;

    -- the building's elevators the renewal carries
    INSERT INTO public.contract_elevator_links (contract_id, elevator_id, status)
    SELECT v_id, e.id, 'active'
    FROM public.elevators e
    WHERE e.building_id = v_contract.building_id
      AND e.id IN (SELECT x ->> 'id' FROM jsonb_array_elements(v_elevators) x WHERE jsonb_typeof(x) = 'object');

    UPDATE public.contracts c SET status = 'renewed', updated_at = now() WHERE c.id = v_contract.id;
    INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_by)
    VALUES (v_contract.id, 'contract_renewed',
            jsonb_build_object('new_contract_id', v_id, 'new_document_number', v_number,
                               'new_start_date', to_char(v_stage.new_start_date, 'DD.MM.YYYY'),
                               'new_end_date', to_char(v_stage.new_end_date, 'DD.MM.YYYY'),
                               'new_monthly_fee', v_stage.new_monthly_fee),
            (SELECT p.id FROM public.profiles p WHERE p.id = auth.uid()));
    DELETE FROM internal.contract_document_numbers n WHERE n.document_number = v_number;
    DELETE FROM internal.contract_renewal_stagings s WHERE s.session_id = v_stage.session_id;
    RETURN jsonb_build_object('success', true, 'contractId', v_id, 'documentNumber', v_number);
END
$$;

-- Drops the caller's staged renewal; the stored PDF of the session, when no
-- contract names it, is for the caller to remove (its key is returned).
CREATE FUNCTION public.cleanup_staged_renewal(session_id uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_orphans jsonb;
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme yenileme yetkiniz yok');
    END IF;
    DELETE FROM internal.contract_renewal_stagings s
    WHERE s.session_id = cleanup_staged_renewal.session_id AND s.staged_by = auth.uid();
    SELECT coalesce(jsonb_agg(o.name), '[]'::jsonb) INTO v_orphans
    FROM storage.objects o
    WHERE o.bucket_id = 'contracts' AND o.owner = auth.uid()
      AND o.name ~ ('^[0-9]{4}-[0-9]{2}/contract_renewal_' || cleanup_staged_renewal.session_id::text || '\.pdf$')
      AND NOT EXISTS (SELECT 1 FROM public.contracts c
                      WHERE c.file_path IN (o.name, 'contracts/' || o.name));
    RETURN jsonb_build_object('success', true, 'orphanFiles', v_orphans);
END
$$;

REVOKE ALL ON FUNCTION public.generate_contract_document_number(),
    internal.contract_renewal_refusal(public.contracts),
    public.stage_contract_renewal(uuid, uuid, timestamp, timestamp, numeric, text, jsonb, text, text, boolean, boolean),
    public.commit_staged_renewal(uuid), public.cleanup_staged_renewal(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.generate_contract_document_number(),
    public.stage_contract_renewal(uuid, uuid, timestamp, timestamp, numeric, text, jsonb, text, text, boolean, boolean),
    public.commit_staged_renewal(uuid), public.cleanup_staged_renewal(uuid) TO authenticated, service_role;
