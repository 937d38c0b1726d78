-- The commit of a staged contract opens the new customer's account. Its
-- sign-in address and first password are the server's: the address is made
-- of the staged mobile number by the phone sign-in rule, the password is a
-- random one nobody learns (he sets his own through the password reset by
-- phone). A caller of the procedure chooses neither any more.

-- The address an account with this mobile number signs in under; none for a
-- number that is not a mobile one or before the server has said its domain.
CREATE FUNCTION internal.phone_sign_in_address(p_phone text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE WHEN internal.national_phone(p_phone) ~ '^05[0-9]{9}$' AND coalesce(d.value, '') <> ''
                THEN internal.national_phone(p_phone) || '@' || lower(d.value) END
    FROM (SELECT (SELECT s.value FROM internal.server_settings s WHERE s.key = 'phone_sign_in_domain') AS value) d
$$;
REVOKE ALL ON FUNCTION internal.phone_sign_in_address(text) FROM PUBLIC;

-- The step that takes an address and a hash stays, for the server only.
ALTER FUNCTION public.commit_staged_contract(uuid, text, text) SET SCHEMA internal;
REVOKE ALL ON FUNCTION internal.commit_staged_contract(uuid, text, text) FROM PUBLIC, anon, authenticated;

CREATE FUNCTION public.commit_staged_contract(session_id uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_phone text;
BEGIN
    IF NOT auth.is_staff() THEN
        RETURN jsonb_build_object('success', false, 'error', 'Sözleşme oluşturma yetkiniz yok');
    END IF;
    SELECT internal.staged_text(s.customer, 'phone') INTO v_phone
    FROM internal.contract_creation_stagings s
    WHERE s.session_id = commit_staged_contract.session_id AND s.staged_by = auth.uid();
    RETURN internal.commit_staged_contract(commit_staged_contract.session_id, internal.phone_sign_in_address(v_phone),
                                           NULL);
END
$$;
REVOKE ALL ON FUNCTION public.commit_staged_contract(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.commit_staged_contract(uuid) TO authenticated, service_role;
