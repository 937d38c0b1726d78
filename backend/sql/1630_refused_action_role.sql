-- The refusal of an edge action whose role check its own statements make (in
-- the settings that decide the caller's role): as the action's own refusal,
-- a 403 that the action answers as 400 with the text given.

SET LOCAL client_min_messages = warning;

CREATE FUNCTION auth.refuse_role(p_message text) RETURNS text
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RAISE EXCEPTION '%', p_message USING ERRCODE = 'PT403';
END
$$;
REVOKE ALL ON FUNCTION auth.refuse_role(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.refuse_role(text) TO anon, authenticated, service_role;
