-- An account's state is the server's, on every path at once: a deactivated
-- account is banned (no sign-in, no refresh) and its sessions end when it is
-- deactivated; each request's rights come from the session it names and the
-- profile as it stands now, not from what the token said when it was made.

SET LOCAL client_min_messages = warning;

-- Settings of the running server that procedures need (the server writes them at start).
CREATE TABLE IF NOT EXISTS internal.server_settings (
    key text PRIMARY KEY,
    value text NOT NULL,
    updated_at timestamptz NOT NULL DEFAULT now()
);

-- A re-authentication nonce: only its hash, when it was sent and how often it was guessed wrong.
ALTER TABLE auth.users
    ADD COLUMN reauthentication_token text,
    ADD COLUMN reauthentication_sent_at timestamptz,
    ADD COLUMN reauthentication_failures int NOT NULL DEFAULT 0;

-- The app role of a request's caller: the role of his profile, '-' for an
-- account without one; null (or, when asked to, an error) once the session
-- has ended, the account is banned or its profile is inactive. One lookup by
-- primary key, made with the request's settings.
CREATE FUNCTION auth.request_role(p_user uuid, p_session uuid, p_refuse boolean) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_role text;
BEGIN
    SELECT coalesce(p.role, '-') INTO v_role
    FROM auth.sessions s
    JOIN auth.users u ON u.id = s.user_id
    LEFT JOIN public.profiles p ON p.id = s.user_id
    WHERE s.id = p_session AND s.user_id = p_user AND s.revoked_at IS NULL
      AND (u.banned_until IS NULL OR u.banned_until <= now())
      AND coalesce(p.is_active, true);
    IF v_role IS NULL AND p_refuse THEN
        RAISE EXCEPTION 'Invalid token: the session has ended' USING ERRCODE = 'PT401';
    END IF;
    RETURN v_role;
END
$$;
REVOKE ALL ON FUNCTION auth.request_role(uuid, uuid, boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.request_role(uuid, uuid, boolean) TO anon, authenticated, service_role;

-- The server sets the app role beside the claims from the lookup above; '-'
-- stands for none (no profile, or a caller whose session has ended), so the
-- token's own word is no fallback then.
CREATE OR REPLACE FUNCTION auth.app_role() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE coalesce(current_setting('request.jwt.app_role', true), '')
               WHEN '' THEN auth.jwt() -> 'app_metadata' ->> 'role'
               WHEN '-' THEN NULL
               ELSE current_setting('request.jwt.app_role', true)
           END
$$;

-- Tells the realtime server about an account whose sessions ended or whose
-- rights changed: it looks again at the channels that account holds.
CREATE FUNCTION internal.notify_account_change(p_user uuid, p_session uuid) RETURNS void
LANGUAGE sql VOLATILE AS $$
    SELECT pg_notify('realtime_changes',
                     jsonb_strip_nulls(jsonb_build_object('account', p_user, 'session', p_session))::text)
$$;
REVOKE ALL ON FUNCTION internal.notify_account_change(uuid, uuid) FROM PUBLIC;

CREATE FUNCTION internal.session_ended() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    PERFORM internal.notify_account_change(NEW.user_id, NEW.id);
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION internal.session_ended() FROM PUBLIC;
CREATE TRIGGER sessions_ended AFTER UPDATE OF revoked_at ON auth.sessions
    FOR EACH ROW WHEN (OLD.revoked_at IS NULL AND NEW.revoked_at IS NOT NULL)
    EXECUTE FUNCTION internal.session_ended();

-- Ends every session of an account and makes its refresh tokens unusable.
CREATE FUNCTION internal.end_sessions(p_user uuid) RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    UPDATE auth.sessions SET revoked_at = now() WHERE user_id = p_user AND revoked_at IS NULL;
    UPDATE auth.refresh_tokens SET revoked = true, revoked_at = coalesce(revoked_at, now())
    WHERE user_id = p_user AND NOT revoked;
$$;
REVOKE ALL ON FUNCTION internal.end_sessions(uuid) FROM PUBLIC;

-- Deactivation bans the account and ends its sessions at once; reactivation
-- lifts the ban (he signs in anew). A changed role reaches the realtime
-- server, whose channels were joined under the old one.
CREATE FUNCTION internal.account_follows_profile() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF NOT coalesce(NEW.is_active, true) AND (TG_OP = 'INSERT' OR coalesce(OLD.is_active, true)) THEN
        UPDATE auth.users SET banned_until = 'infinity', updated_at = now() WHERE id = NEW.id;
        PERFORM internal.end_sessions(NEW.id);
    ELSIF TG_OP = 'UPDATE' AND coalesce(NEW.is_active, true) AND NOT coalesce(OLD.is_active, true) THEN
        UPDATE auth.users SET banned_until = NULL, updated_at = now() WHERE id = NEW.id;
    END IF;
    IF TG_OP = 'UPDATE' AND NEW.role IS DISTINCT FROM OLD.role THEN
        PERFORM internal.notify_account_change(NEW.id, NULL);
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION internal.account_follows_profile() FROM PUBLIC;
CREATE TRIGGER profiles_account_state AFTER INSERT OR UPDATE OF is_active, role ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.account_follows_profile();

-- Accounts deactivated before now are banned as well, and their sessions end.
UPDATE auth.users u SET banned_until = 'infinity'
FROM public.profiles p WHERE p.id = u.id AND NOT coalesce(p.is_active, true) AND u.banned_until IS NULL;
SELECT internal.end_sessions(p.id) FROM public.profiles p WHERE NOT coalesce(p.is_active, true);
