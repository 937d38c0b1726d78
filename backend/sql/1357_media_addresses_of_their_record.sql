-- A medium a technician (or any caller below a manager) adds to an issue or
-- a visit names a file of that record's own folder in this backend's
-- storage, on every path (media-operations writes it so; the table takes
-- nothing else), so no row shows another record's file or an address
-- elsewhere, and removing a medium removes only its own file. A manager's
-- writes are the office's own records (a manual completion carries the
-- visit's photos as stored, older addresses included).

-- The key an address of this backend's storage names in the bucket, or none
-- for any other address (another host, another bucket, a step out of it).
CREATE FUNCTION internal.own_storage_key(p_address text, p_bucket text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT m[2] FROM (
        SELECT regexp_match(p_address, '^(https?://[^/?#@\\\s]+)/storage/v1/object/(?:sign/|authenticated/|public/)?'
                                       || p_bucket || '/([^?#\s]+)(?:\?[^#\s]*)?$') AS m) found
    WHERE m IS NOT NULL AND p_address !~ '/\.\.?(/|\?|$)' AND p_address !~ '%2[eEfF]'
      AND EXISTS (SELECT 1 FROM internal.storage_origins o WHERE lower(o.origin) = lower(m[1]))
$$;
REVOKE ALL ON FUNCTION internal.own_storage_key(text, text) FROM PUBLIC;

CREATE FUNCTION internal.guard_media_address() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_key text;
    v_owner text;
    v_folders text[];
BEGIN
    -- the callers' writes (the firm's own steps and data run without a caller's claims)
    IF coalesce(auth.role(), '') NOT IN ('anon', 'authenticated') OR NEW.photo_url IS NULL OR auth.is_manager() THEN
        RETURN NEW;
    END IF;
    IF TG_TABLE_NAME = 'issue_photos' THEN
        v_owner := NEW.issue_id::text;
        v_folders := ARRAY['issues/' || v_owner || '/', v_owner || '/'];
    ELSE
        v_owner := NEW.maintenance_id::text;
        v_folders := ARRAY['maintenances/' || v_owner || '/', 'issue-photos/' || v_owner || '/'];
    END IF;
    v_key := internal.own_storage_key(NEW.photo_url, 'issue-photos');
    IF v_key IS NULL OR NOT EXISTS (SELECT 1 FROM unnest(v_folders) f WHERE starts_with(v_key, f)) THEN
        RAISE EXCEPTION 'Medya adresi bu kaydın dosyalarından biri değil' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.guard_media_address() FROM PUBLIC;
CREATE TRIGGER issue_photos_guard_address BEFORE INSERT OR UPDATE OF photo_url, issue_id ON public.issue_photos
    FOR EACH ROW EXECUTE FUNCTION internal.guard_media_address();
CREATE TRIGGER maintenance_photos_guard_address BEFORE INSERT OR UPDATE OF photo_url, maintenance_id
    ON public.maintenance_photos
    FOR EACH ROW EXECUTE FUNCTION internal.guard_media_address();
