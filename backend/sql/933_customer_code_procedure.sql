-- A new customer code for the firm's staff from the table interface, the
-- program's way when customer-operations "generateCustomerCode" gave no
-- answer. The same sequence as the action's, so two devices never get the
-- same code; a code is never counted on a device.
CREATE FUNCTION public.generate_customer_code() RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT auth.is_staff() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'Müşteri kodunu yalnızca firma personeli oluşturabilir' USING ERRCODE = '42501';
    END IF;
    RETURN internal.next_customer_code();
END
$$;

REVOKE ALL ON FUNCTION public.generate_customer_code() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.generate_customer_code() TO authenticated, service_role;
