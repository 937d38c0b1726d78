-- Row rules ask for the caller's app role and id on every row they check, and
-- each ask parsed the whole of request.jwt.claims again: for a read of fifty
-- rows that cost more than the rows. The server sets both, from the same
-- verified token, beside the claims; where they are not set (claims set by
-- hand) they are read from the claims as before.
CREATE OR REPLACE FUNCTION auth.uid() RETURNS uuid
LANGUAGE sql STABLE AS $$
    SELECT nullif(coalesce(nullif(current_setting('request.jwt.sub', true), ''), auth.jwt() ->> 'sub'), '')::uuid
$$;

CREATE OR REPLACE FUNCTION auth.app_role() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('request.jwt.app_role', true), ''), auth.jwt() -> 'app_metadata' ->> 'role')
$$;
