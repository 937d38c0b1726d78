-- Columns as their readers read them, whichever path writes the row: the
-- program's table writes, the edge actions, the procedures, the imports and
-- the demo data. A contract always has a document number and a title; an
-- elevator's technical specifications are a map whose measures are numbers
-- and whose switches are flags, and its type is a type name. Rows stored
-- before are mended here.

-- One document number "SZL-<year>-<n>" from the one sequence.
CREATE FUNCTION internal.next_contract_document_number() RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_number text;
BEGIN
    LOOP
        v_number := 'SZL-' || extract(year FROM now() AT TIME ZONE 'Europe/Istanbul')::int || '-'
                    || lpad(nextval('internal.contract_document_number_seq')::text, 4, '0');
        EXIT WHEN NOT EXISTS (SELECT 1 FROM public.contracts c WHERE c.document_number = v_number)
              AND NOT EXISTS (SELECT 1 FROM internal.contract_document_numbers n WHERE n.document_number = v_number);
    END LOOP;
    RETURN v_number;
END
$$;
REVOKE ALL ON FUNCTION internal.next_contract_document_number() FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.generate_contract_document_number() RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_number text;
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Only the firm''s staff may draw document numbers');
    END IF;
    v_number := internal.next_contract_document_number();
    INSERT INTO internal.contract_document_numbers (document_number, reserved_by) VALUES (v_number, auth.uid());
    RETURN jsonb_build_object('success', true, 'documentNumber', v_number);
END
$$;

CREATE FUNCTION internal.contract_columns_as_read() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF NEW.document_number IS NULL OR btrim(NEW.document_number) = '' THEN
        NEW.document_number := internal.next_contract_document_number();
    END IF;
    IF NEW.title IS NULL OR btrim(NEW.title) = '' THEN
        NEW.title := 'Bakım Sözleşmesi' || coalesce(' - ' || nullif(btrim(NEW.building_name), ''), '');
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.contract_columns_as_read() FROM PUBLIC;
CREATE TRIGGER contracts_columns_as_read BEFORE INSERT ON public.contracts
    FOR EACH ROW EXECUTE FUNCTION internal.contract_columns_as_read();

-- A JSON number, or null for what holds none ("1.6" and "1,6" are numbers).
CREATE FUNCTION internal.json_number(v jsonb) RETURNS jsonb
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF v IS NULL OR jsonb_typeof(v) IN ('number', 'null') THEN
        RETURN v;
    END IF;
    IF jsonb_typeof(v) = 'string' AND btrim(v #>> '{}') ~ '^[0-9]+([.,][0-9]+)?$' THEN
        RETURN to_jsonb(replace(btrim(v #>> '{}'), ',', '.')::numeric);
    END IF;
    RETURN 'null'::jsonb;
END
$$;

-- A JSON flag, or null for what holds none.
CREATE FUNCTION internal.json_flag(v jsonb) RETURNS jsonb
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF v IS NULL OR jsonb_typeof(v) IN ('boolean', 'null') THEN
        RETURN v;
    END IF;
    IF jsonb_typeof(v) = 'string' AND lower(btrim(v #>> '{}')) IN ('true', 'false') THEN
        RETURN to_jsonb(lower(btrim(v #>> '{}'))::boolean);
    END IF;
    IF jsonb_typeof(v) = 'number' THEN
        RETURN to_jsonb((v #>> '{}')::numeric <> 0);
    END IF;
    RETURN 'null'::jsonb;
END
$$;

-- The stored type name of an elevator kind, also when given by its Turkish label.
CREATE FUNCTION internal.elevator_type_name(t text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE upper(btrim(translate(t, 'ıİiüÜöÖşŞçÇğĞ', 'IIIUUOOSSCCGG')))
        WHEN 'INSAN' THEN 'passenger' WHEN 'YUK' THEN 'freight' WHEN 'SERVIS' THEN 'service'
        WHEN 'HASTANE' THEN 'hospital' WHEN 'KONUT' THEN 'residential' WHEN 'PANORAMIK' THEN 'panoramic'
        WHEN 'YEMEK' THEN 'dumbwaiter' WHEN 'HIDROLIK' THEN 'hydraulic' WHEN 'DIGER' THEN 'other'
        ELSE t END
$$;

CREATE FUNCTION internal.elevator_specs_as_read(s jsonb) RETURNS jsonb
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    k text;
BEGIN
    IF s IS NOT NULL AND jsonb_typeof(s) = 'string' THEN
        BEGIN
            s := (s #>> '{}')::jsonb;
        EXCEPTION WHEN others THEN
            s := NULL;
        END;
    END IF;
    IF s IS NULL OR jsonb_typeof(s) <> 'object' THEN
        RETURN NULL;
    END IF;
    FOREACH k IN ARRAY ARRAY['speed', 'capacity', 'monthly_maintenance_fee'] LOOP
        IF s ? k THEN
            s := jsonb_set(s, ARRAY[k], internal.json_number(s -> k));
        END IF;
    END LOOP;
    FOREACH k IN ARRAY ARRAY['hasGear', 'has_gear', 'hasMotor', 'has_motor', 'includeInMaintenance',
                             'include_in_maintenance', 'includeVAT', 'include_vat', 'hasWarranty', 'has_warranty'] LOOP
        IF s ? k THEN
            s := jsonb_set(s, ARRAY[k], internal.json_flag(s -> k));
        END IF;
    END LOOP;
    IF s ? 'contract_info' AND jsonb_typeof(s -> 'contract_info') NOT IN ('object', 'null') THEN
        s := s - 'contract_info';
    END IF;
    RETURN s;
END
$$;

CREATE FUNCTION internal.elevator_columns_as_read() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    NEW.technical_specifications := internal.elevator_specs_as_read(NEW.technical_specifications);
    IF NEW.elevator_type IS NOT NULL THEN
        NEW.elevator_type := internal.elevator_type_name(NEW.elevator_type);
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.elevator_columns_as_read() FROM PUBLIC;
CREATE TRIGGER elevators_columns_as_read BEFORE INSERT OR UPDATE OF technical_specifications, elevator_type
    ON public.elevators FOR EACH ROW EXECUTE FUNCTION internal.elevator_columns_as_read();

-- The rows stored before.
UPDATE public.contracts SET document_number = internal.next_contract_document_number()
WHERE document_number IS NULL OR btrim(document_number) = '';
UPDATE public.contracts SET title = 'Bakım Sözleşmesi' || coalesce(' - ' || nullif(btrim(building_name), ''), '')
WHERE title IS NULL OR btrim(title) = '';
ALTER TABLE public.contracts ALTER COLUMN document_number SET NOT NULL, ALTER COLUMN title SET NOT NULL;

UPDATE public.elevators
SET technical_specifications = internal.elevator_specs_as_read(technical_specifications),
    elevator_type = internal.elevator_type_name(elevator_type)
WHERE technical_specifications IS DISTINCT FROM internal.elevator_specs_as_read(technical_specifications)
   OR elevator_type IS DISTINCT FROM internal.elevator_type_name(elevator_type);
