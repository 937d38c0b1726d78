-- Generated numbers that never run out: customer codes ("CUST001"), elevator
-- identifiers ("E-000000001") and contract document numbers
-- ("SZL-<year>-1000"). Each is one nextval of its sequence, padded to at
-- least its width and growing past it (CUST999, CUST1000, ... CUST10000):
-- lpad alone cuts a longer number to its width, so the 1,000th customer got
-- "CUST100" again and the search for a free code never ended.
--
-- A number is never searched for: whoever writes a number of a counter's own
-- form that lies ahead of its sequence (a workbook's code, an identifier a
-- device made offline, an imported document number) moves the sequence past
-- it, so the next one drawn is free without looking. Customer codes are
-- unique besides, so not even a race between the two can give one twice.

SET LOCAL client_min_messages = warning;

CREATE FUNCTION internal.counter_text(p_prefix text, p_number bigint, p_width integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_prefix || lpad(p_number::text, greatest(p_width, length(p_number::text)), '0')
$$;

CREATE OR REPLACE FUNCTION internal.next_customer_code() RETURNS text
LANGUAGE sql VOLATILE SET search_path = public, pg_temp AS $$
    SELECT internal.counter_text('CUST', nextval('internal.customer_code_seq'), 3)
$$;
REVOKE ALL ON FUNCTION internal.next_customer_code() FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.generate_elevator_id() RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT auth.is_staff() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'Only staff may create elevator identifiers' USING ERRCODE = '42501';
    END IF;
    RETURN internal.counter_text('E-', nextval('internal.elevator_id_seq'), 9);
END
$$;

CREATE OR REPLACE FUNCTION internal.next_contract_document_number() RETURNS text
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT internal.counter_text('SZL-' || extract(year FROM now() AT TIME ZONE 'Europe/Istanbul')::int || '-',
                                 nextval('internal.contract_document_number_seq'), 4)
$$;
REVOKE ALL ON FUNCTION internal.next_contract_document_number() FROM PUBLIC;

-- The service-rights import step with its own counting loop; nothing calls it
-- since imports run as the caller (logic.import_building).
DROP FUNCTION internal.import_building(jsonb);

-- The number a counter's text carries (the digits after the prefix), or null
-- when the text is not of that form or beyond any sequence's reach.
CREATE FUNCTION internal.counter_number(p_text text, p_pattern text) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN length(m[1]) <= 15 THEN m[1]::bigint END
    FROM (SELECT regexp_match(p_text, p_pattern) AS m) s
$$;

-- Moves a sequence past a number written into a row. TG_ARGV: the sequence,
-- the column, the pattern whose first group is the number. A number behind
-- the sequence (every drawn one) costs one read; only one ahead takes the
-- lock, so two writers never move the sequence back.
CREATE FUNCTION internal.keep_counter_ahead() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_number bigint := internal.counter_number(to_jsonb(NEW) ->> TG_ARGV[1], TG_ARGV[2]);
    v_last bigint;
BEGIN
    IF v_number IS NULL THEN
        RETURN NEW;
    END IF;
    EXECUTE format('SELECT last_value FROM %s', TG_ARGV[0]::regclass) INTO v_last;
    IF v_number > v_last THEN
        PERFORM pg_advisory_xact_lock('internal.keep_counter_ahead'::regproc::oid::int, TG_ARGV[0]::regclass::oid::int);
        EXECUTE format('SELECT last_value FROM %s', TG_ARGV[0]::regclass) INTO v_last;
        IF v_number > v_last THEN
            PERFORM setval(TG_ARGV[0]::regclass, v_number);
        END IF;
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.keep_counter_ahead() FROM PUBLIC;

CREATE TRIGGER profiles_customer_code_ahead BEFORE INSERT OR UPDATE OF customer_code ON public.profiles
    FOR EACH ROW WHEN (NEW.customer_code ~ '^CUST[0-9]+$')
    EXECUTE FUNCTION internal.keep_counter_ahead('internal.customer_code_seq', 'customer_code', '^CUST([0-9]+)$');
CREATE TRIGGER elevators_id_ahead BEFORE INSERT OR UPDATE OF id ON public.elevators
    FOR EACH ROW WHEN (NEW.id ~ '^E-[0-9]+$')
    EXECUTE FUNCTION internal.keep_counter_ahead('internal.elevator_id_seq', 'id', '^E-([0-9]+)$');
CREATE TRIGGER contracts_document_number_ahead BEFORE INSERT OR UPDATE OF document_number ON public.contracts
    FOR EACH ROW WHEN (NEW.document_number ~ '^SZL-[0-9]{4}-[0-9]+$')
    EXECUTE FUNCTION internal.keep_counter_ahead('internal.contract_document_number_seq', 'document_number',
                                                 '^SZL-[0-9]{4}-([0-9]+)$');

-- Numbers held before: each sequence goes past the highest one.
SELECT setval('internal.customer_code_seq', greatest(n, (SELECT last_value FROM internal.customer_code_seq)))
FROM (SELECT max(internal.counter_number(customer_code, '^CUST([0-9]+)$')) AS n FROM public.profiles) held
WHERE n IS NOT NULL;
SELECT setval('internal.elevator_id_seq', greatest(n, (SELECT last_value FROM internal.elevator_id_seq)))
FROM (SELECT max(internal.counter_number(id, '^E-([0-9]+)$')) AS n FROM public.elevators) held
WHERE n IS NOT NULL;
SELECT setval('internal.contract_document_number_seq',
              greatest(n, (SELECT last_value FROM internal.contract_document_number_seq)))
FROM (SELECT max(internal.counter_number(document_number, '^SZL-[0-9]{4}-([0-9]+)$')) AS n
      FROM (SELECT document_number FROM public.contracts
            UNION ALL SELECT document_number FROM internal.contract_document_numbers) numbers) held
WHERE n IS NOT NULL;

-- One customer per code. Codes two customers came to share (counted on two
-- devices) stay with the first one; the later ones get new codes.
UPDATE public.profiles p SET customer_code = internal.next_customer_code(), updated_at = now()
FROM (SELECT id, row_number() OVER (PARTITION BY customer_code ORDER BY created_at, id) AS place
      FROM public.profiles WHERE customer_code IS NOT NULL AND customer_code <> '') ranked
WHERE ranked.id = p.id AND ranked.place > 1;
CREATE UNIQUE INDEX profiles_customer_code_key ON public.profiles (customer_code)
    WHERE customer_code IS NOT NULL AND customer_code <> '';
