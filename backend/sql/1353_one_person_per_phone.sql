-- One person per phone number, whichever path writes it (the forms, a staged
-- contract's new customer, the imports, the table): the phone reset, the
-- sign-in by phone and the SMS go to the number's one account. Numbers
-- compare in their national form; markers of a missing number (a few digits,
-- all zeros) belong to nobody. Numbers shared before this rule keep their
-- rows; a row keeps its own number through other changes.
-- (In the schema callers use: the index below evaluates it on their writes.)
CREATE FUNCTION logic.phone_owner_key(p_phone text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN n ~ '^[0-9]{7,}$' AND n !~ '^0+$' THEN n END
    FROM (SELECT CASE WHEN d ~ '^90[0-9]{10}$' THEN '0' || substr(d, 3)
                      WHEN d ~ '^[1-9][0-9]{9}$' THEN '0' || d
                      ELSE d END AS n
          FROM (SELECT regexp_replace(coalesce(p_phone, ''), '[^0-9]', '', 'g') AS d) digits) national
$$;

CREATE INDEX profiles_phone_owner_idx ON public.profiles (logic.phone_owner_key(phone))
    WHERE logic.phone_owner_key(phone) IS NOT NULL;

CREATE FUNCTION internal.phone_has_one_owner() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_key text := logic.phone_owner_key(NEW.phone);
BEGIN
    IF v_key IS NULL OR (TG_OP = 'UPDATE' AND v_key IS NOT DISTINCT FROM logic.phone_owner_key(OLD.phone)) THEN
        RETURN NEW;
    END IF;
    -- two writers of one number wait for each other
    PERFORM pg_advisory_xact_lock(hashtext('profile phone ' || v_key));
    IF EXISTS (SELECT 1 FROM public.profiles p
               WHERE logic.phone_owner_key(p.phone) = v_key AND p.id <> NEW.id) THEN
        RAISE EXCEPTION 'Bu telefon numarası başka bir hesapta kayıtlı' USING ERRCODE = 'PT409';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.phone_has_one_owner() FROM PUBLIC;
CREATE TRIGGER profiles_phone_has_one_owner BEFORE INSERT OR UPDATE OF phone ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.phone_has_one_owner();
