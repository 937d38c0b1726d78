-- An account that signs in by phone signs in under the address made of its
-- mobile number. When the profile's phone changes, on any path, the sign-in
-- address follows the new number; the contact e-mail never moves it.
CREATE FUNCTION internal.sign_in_follows_phone() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_phone text := internal.national_phone(NEW.phone);
    v_current text;
    v_address text;
BEGIN
    IF NEW.phone IS NOT DISTINCT FROM OLD.phone OR v_phone !~ '^05[0-9]{9}$' THEN
        RETURN NEW;
    END IF;
    SELECT u.email INTO v_current FROM auth.users u WHERE u.id = NEW.id;
    -- only an address made of a number: an account signing in by e-mail keeps it
    IF v_current IS NULL OR v_current !~ '^05[0-9]{9}@' THEN
        RETURN NEW;
    END IF;
    v_address := v_phone || '@' || split_part(v_current, '@', 2);
    IF v_address = v_current THEN
        RETURN NEW;
    END IF;
    IF EXISTS (SELECT 1 FROM auth.users u WHERE u.email = v_address AND u.id <> NEW.id) THEN
        RAISE EXCEPTION 'Bu telefon numarası başka bir hesabın girişinde kullanılıyor';
    END IF;
    UPDATE auth.users u SET email = v_address, phone = NEW.phone, updated_at = now() WHERE u.id = NEW.id;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.sign_in_follows_phone() FROM PUBLIC;

CREATE TRIGGER profiles_sign_in_follows_phone AFTER UPDATE OF phone ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.sign_in_follows_phone();
