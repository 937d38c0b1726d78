-- The sign-in identity is the account's: a caller changes his own phone, or
-- the e-mail he signs in with, only with the proof a password change needs
-- (a session signed in or proved moments ago), on every path that writes a
-- profile; a manager changes another account's. The profile's phone and the
-- sign-in address never part: an account that signs in by phone keeps a
-- mobile number, and its address follows it.

SET LOCAL client_min_messages = warning;

-- When the session last proved that its holder has the account: its
-- password sign-in, or a current password or re-authentication code taken
-- by the authentication service since.
ALTER TABLE auth.sessions ADD COLUMN proved_at timestamptz;
UPDATE auth.sessions SET proved_at = created_at;
ALTER TABLE auth.sessions ALTER COLUMN proved_at SET NOT NULL, ALTER COLUMN proved_at SET DEFAULT now();

-- The request's session proved itself within the last ten minutes (the
-- authentication service's own window for a recent sign-in).
CREATE FUNCTION auth.session_proved() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT coalesce((SELECT s.proved_at > now() - interval '10 minutes'
                     FROM auth.sessions s
                     WHERE s.id = nullif(auth.jwt() ->> 'session_id', '')::uuid AND s.user_id = auth.uid()
                       AND s.revoked_at IS NULL), false)
$$;
REVOKE ALL ON FUNCTION auth.session_proved() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.session_proved() TO authenticated, service_role;

-- What of a caller's own sign-in identity a profile change would move
-- without a proved session: his phone (which a password reset by SMS goes
-- to, and an account signing in by phone signs in with), or the e-mail of an
-- account signing in by e-mail; none when nothing or he has proved himself.
CREATE FUNCTION auth.unproven_identity_change(p_user uuid, p_old_phone text, p_new_phone text, p_old_email text,
                                              p_new_email text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE
        WHEN p_user IS DISTINCT FROM auth.uid() OR auth.session_proved() THEN NULL
        WHEN internal.national_phone(p_new_phone) IS DISTINCT FROM internal.national_phone(p_old_phone)
            THEN 'Telefon numaranızı'
        WHEN lower(coalesce(p_new_email, '')) IS DISTINCT FROM lower(coalesce(p_old_email, ''))
             AND NOT coalesce((SELECT u.email ~ '^05[0-9]{9}@' FROM auth.users u WHERE u.id = p_user), false)
            THEN 'Giriş e-posta adresinizi'
    END
$$;
REVOKE ALL ON FUNCTION auth.unproven_identity_change(uuid, text, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.unproven_identity_change(uuid, text, text, text, text) TO authenticated, service_role;

CREATE FUNCTION internal.guard_own_sign_in_identity() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    v_what text;
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') THEN
        RETURN NEW;
    END IF;
    v_what := auth.unproven_identity_change(OLD.id, OLD.phone, NEW.phone, OLD.email, NEW.email);
    IF v_what IS NOT NULL THEN
        RAISE EXCEPTION '%', v_what || ' değiştirmek için mevcut şifrenizle kimliğinizi doğrulamanız gerekiyor.'
            USING ERRCODE = 'PT428', HINT = 'reauthentication_needed';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER profiles_own_sign_in_identity BEFORE UPDATE OF phone, email ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.guard_own_sign_in_identity();

-- The sign-in address of an account that signs in by phone follows its
-- number; a number that is no mobile one, or none, would part the two and is
-- refused. The account's own phone follows the profile's on every account.
CREATE OR REPLACE FUNCTION internal.sign_in_follows_phone() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_phone text := internal.national_phone(NEW.phone);
    v_current text;
    v_address text;
BEGIN
    IF NEW.phone IS NOT DISTINCT FROM OLD.phone THEN
        RETURN NEW;
    END IF;
    SELECT u.email INTO v_current FROM auth.users u WHERE u.id = NEW.id;
    IF v_current IS NULL THEN
        RETURN NEW;
    END IF;
    IF v_current !~ '^05[0-9]{9}@' THEN
        UPDATE auth.users u SET phone = NEW.phone, updated_at = now() WHERE u.id = NEW.id;
        RETURN NEW;
    END IF;
    IF v_phone !~ '^05[0-9]{9}$' THEN
        RAISE EXCEPTION 'Telefonla giriş yapan bir hesabın numarası bir cep telefonu olmalı (05xxxxxxxxx)'
            USING ERRCODE = '22023';
    END IF;
    v_address := v_phone || '@' || split_part(v_current, '@', 2);
    IF v_address <> v_current
       AND EXISTS (SELECT 1 FROM auth.users u WHERE u.email = v_address AND u.id <> NEW.id) THEN
        RAISE EXCEPTION 'Bu telefon numarası başka bir hesabın girişinde kullanılıyor';
    END IF;
    UPDATE auth.users u SET email = v_address, phone = NEW.phone, updated_at = now() WHERE u.id = NEW.id;
    RETURN NEW;
END
$$;

-- The sign-in address of an account signing in by e-mail follows the
-- profile's e-mail (customer-operations updateUser, upsertProfile): managers
-- move another's, a user his own from a proved session.
CREATE OR REPLACE FUNCTION logic.move_sign_in_email(p_user uuid, p_email text) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_current text;
BEGIN
    IF auth.role() IS DISTINCT FROM 'service_role' AND NOT auth.is_manager()
       AND (auth.uid() IS NULL OR p_user IS DISTINCT FROM auth.uid()) THEN
        RAISE EXCEPTION 'Only managers may change other accounts' USING ERRCODE = '42501';
    END IF;
    IF p_email IS NULL OR p_email !~ '^[^@\s]+@[^@\s]+$' THEN
        RAISE EXCEPTION 'The email address is not valid' USING ERRCODE = '22023';
    END IF;
    SELECT u.email INTO v_current FROM auth.users u WHERE u.id = p_user FOR UPDATE;
    IF NOT FOUND OR v_current ~ '^05[0-9]{9}@' OR v_current = lower(p_email) THEN
        RETURN false;
    END IF;
    IF auth.role() IS DISTINCT FROM 'service_role' AND p_user = auth.uid() AND NOT auth.session_proved() THEN
        RAISE EXCEPTION 'Giriş e-posta adresinizi değiştirmek için mevcut şifrenizle kimliğinizi doğrulamanız gerekiyor.'
            USING ERRCODE = 'PT428', HINT = 'reauthentication_needed';
    END IF;
    UPDATE auth.users u SET email = lower(p_email), updated_at = now() WHERE u.id = p_user;
    RETURN true;
END
$$;

-- Accounts whose phone was kept in the profile only get it as their own.
UPDATE auth.users u SET phone = p.phone FROM public.profiles p
WHERE p.id = u.id AND p.phone IS NOT NULL AND p.phone <> '' AND u.phone IS DISTINCT FROM p.phone;

-- A deleted profile leaves an account without a role: its sessions end, as a ban's.
CREATE FUNCTION internal.profile_removed() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    PERFORM internal.end_sessions(OLD.id);
    PERFORM internal.notify_account_change(OLD.id, NULL);
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION internal.profile_removed() FROM PUBLIC;
CREATE TRIGGER profiles_removed AFTER DELETE ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.profile_removed();

-- The app role of a request's caller: an account without a profile has no
-- session that counts any more.
CREATE OR REPLACE FUNCTION auth.request_role(p_user uuid, p_session uuid, p_refuse boolean) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_role text;
BEGIN
    SELECT p.role INTO v_role
    FROM auth.sessions s
    JOIN auth.users u ON u.id = s.user_id
    JOIN public.profiles p ON p.id = s.user_id
    WHERE s.id = p_session AND s.user_id = p_user AND s.revoked_at IS NULL
      AND (u.banned_until IS NULL OR u.banned_until <= now())
      AND p.is_active;
    IF v_role IS NULL AND p_refuse THEN
        RAISE EXCEPTION 'Invalid token: the session has ended' USING ERRCODE = 'PT401';
    END IF;
    RETURN v_role;
END
$$;

-- The account behind a signed storage link still stands: it exists, is not
-- banned and keeps an active profile. Links die with the account that signed them.
CREATE FUNCTION internal.account_stands(p_user uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM auth.users u JOIN public.profiles p ON p.id = u.id
                   WHERE u.id = p_user AND (u.banned_until IS NULL OR u.banned_until <= now()) AND p.is_active)
$$;
REVOKE ALL ON FUNCTION internal.account_stands(uuid) FROM PUBLIC;

-- A password reset by SMS no longer replaces the password: the one it sends
-- stands beside the current one until either is used (the other is void
-- then) or a day has passed.
ALTER TABLE internal.password_resets
    ADD COLUMN password_hash text,
    ADD COLUMN ended_at timestamptz;
UPDATE internal.password_resets SET ended_at = created_at;
