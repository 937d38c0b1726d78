-- New elevator identifiers and customer codes, made by the backend so that two
-- devices never hand out the same one.

CREATE SEQUENCE internal.elevator_id_seq;
CREATE SEQUENCE internal.customer_code_seq;

-- "E-" and nine digits; an identifier already taken (also one a device made
-- on its own while offline) is skipped. For the firm's staff only.
CREATE FUNCTION public.generate_elevator_id() RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    candidate text;
BEGIN
    IF NOT auth.is_staff() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'Only staff may create elevator identifiers' USING ERRCODE = '42501';
    END IF;
    LOOP
        candidate := 'E-' || lpad(nextval('internal.elevator_id_seq')::text, 9, '0');
        EXIT WHEN NOT EXISTS (SELECT 1 FROM public.elevators WHERE id = candidate);
    END LOOP;
    RETURN candidate;
END
$$;

REVOKE ALL ON FUNCTION public.generate_elevator_id() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.generate_elevator_id() TO authenticated, service_role;

-- "CUST" and at least three digits, skipping codes customers already hold.
-- Called by the customer-operations function (service rights).
CREATE FUNCTION internal.next_customer_code() RETURNS text
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    candidate text;
BEGIN
    LOOP
        candidate := 'CUST' || lpad(nextval('internal.customer_code_seq')::text, 3, '0');
        EXIT WHEN NOT EXISTS (SELECT 1 FROM public.profiles WHERE customer_code = candidate);
    END LOOP;
    RETURN candidate;
END
$$;

REVOKE ALL ON FUNCTION internal.next_customer_code() FROM PUBLIC;
