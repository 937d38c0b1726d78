-- An account's activity is one state: the active flag. Deactivating a
-- technician set is_active and left status "active", so the choosers that read
-- the status (the contract wizards' technician drop-downs) still offered him,
-- and the server then refused the assignment. The status now follows the
-- flag, and a write that changes only the status ("inactive" or back) moves
-- the flag with it.
CREATE FUNCTION internal.profile_status_follows_active() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        NEW.is_active := coalesce(NEW.is_active, true) AND coalesce(NEW.status, '') <> 'inactive';
    ELSIF NEW.is_active IS NOT DISTINCT FROM OLD.is_active AND NEW.status IS DISTINCT FROM OLD.status
          AND (NEW.status = 'inactive' OR OLD.status = 'inactive') THEN
        NEW.is_active := NEW.status <> 'inactive';
    END IF;
    IF NOT NEW.is_active THEN
        NEW.status := 'inactive';
    ELSIF NEW.status IS NULL OR NEW.status = 'inactive' THEN
        NEW.status := 'active';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.profile_status_follows_active() FROM PUBLIC;
CREATE TRIGGER profiles_status_follows_active BEFORE INSERT OR UPDATE OF is_active, status ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.profile_status_follows_active();

-- the accounts as they stand: the flag decides
UPDATE public.profiles SET status = 'inactive' WHERE NOT is_active AND status IS DISTINCT FROM 'inactive';
UPDATE public.profiles SET status = 'active' WHERE is_active AND (status IS NULL OR status = 'inactive');
