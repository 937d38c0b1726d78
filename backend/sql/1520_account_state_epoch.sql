-- A number for each account that moves whenever anything the account check
-- of a request reads for it changes: one of its sessions ends, it is banned or
-- its ban lifted, its profile changes role or activity or goes. The server
-- keeps what the check found for a session beside the account's number, and
-- each statement compares that number with this one inside the database, in
-- its own snapshot: a ban or sign-out that committed before the statement
-- began makes every kept answer of the account void for it at once, on every
-- path, while an unchanged number spares the lookup. One row per account, so
-- the sign-outs and bans of different accounts never wait for each other.

SET LOCAL client_min_messages = warning;

CREATE TABLE auth.account_epochs (
    user_id uuid PRIMARY KEY,  -- outlives its account: a deleted one's kept answers stay void
    value bigint NOT NULL
);
REVOKE ALL ON auth.account_epochs FROM PUBLIC;
-- read by the check as the callers become each role in turn (the realtime
-- checks of several callers share one transaction)
GRANT SELECT ON auth.account_epochs TO anon, authenticated, service_role;

CREATE FUNCTION internal.bump_account_epoch(p_user uuid) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    INSERT INTO auth.account_epochs AS e (user_id, value) VALUES (p_user, 1)
    ON CONFLICT (user_id) DO UPDATE SET value = e.value + 1
$$;
REVOKE ALL ON FUNCTION internal.bump_account_epoch(uuid) FROM PUBLIC;

-- TG_ARGV[0]: the column naming the account
CREATE FUNCTION internal.account_state_changed() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_old uuid;
    v_new uuid;
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        UPDATE auth.account_epochs SET value = value + 1;
        RETURN NULL;
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        v_old := (to_jsonb(OLD) ->> TG_ARGV[0])::uuid;
        PERFORM internal.bump_account_epoch(v_old);
    END IF;
    IF TG_OP = 'UPDATE' THEN
        v_new := (to_jsonb(NEW) ->> TG_ARGV[0])::uuid;
        IF v_new IS DISTINCT FROM v_old THEN
            PERFORM internal.bump_account_epoch(v_new);
        END IF;
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION internal.account_state_changed() FROM PUBLIC;

-- what auth.request_role reads: the session's id, owner and end; the
-- account's id and ban; the profile's id, role and activity
CREATE TRIGGER sessions_account_epoch AFTER UPDATE ON auth.sessions
    FOR EACH ROW WHEN (OLD.revoked_at IS DISTINCT FROM NEW.revoked_at OR OLD.user_id IS DISTINCT FROM NEW.user_id
                       OR OLD.id IS DISTINCT FROM NEW.id)
    EXECUTE FUNCTION internal.account_state_changed('user_id');
CREATE TRIGGER sessions_removed_account_epoch AFTER DELETE ON auth.sessions
    FOR EACH ROW EXECUTE FUNCTION internal.account_state_changed('user_id');
CREATE TRIGGER users_account_epoch AFTER UPDATE ON auth.users
    FOR EACH ROW WHEN (OLD.banned_until IS DISTINCT FROM NEW.banned_until OR OLD.id IS DISTINCT FROM NEW.id)
    EXECUTE FUNCTION internal.account_state_changed('id');
CREATE TRIGGER users_removed_account_epoch AFTER DELETE ON auth.users
    FOR EACH ROW EXECUTE FUNCTION internal.account_state_changed('id');
CREATE TRIGGER profiles_account_epoch AFTER UPDATE ON public.profiles
    FOR EACH ROW WHEN (OLD.role IS DISTINCT FROM NEW.role OR OLD.is_active IS DISTINCT FROM NEW.is_active
                       OR OLD.id IS DISTINCT FROM NEW.id)
    EXECUTE FUNCTION internal.account_state_changed('id');
CREATE TRIGGER profiles_removed_account_epoch AFTER DELETE ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.account_state_changed('id');
CREATE TRIGGER sessions_emptied_account_epoch AFTER TRUNCATE ON auth.sessions
    FOR EACH STATEMENT EXECUTE FUNCTION internal.account_state_changed();
CREATE TRIGGER users_emptied_account_epoch AFTER TRUNCATE ON auth.users
    FOR EACH STATEMENT EXECUTE FUNCTION internal.account_state_changed();
CREATE TRIGGER profiles_emptied_account_epoch AFTER TRUNCATE ON public.profiles
    FOR EACH STATEMENT EXECUTE FUNCTION internal.account_state_changed();
