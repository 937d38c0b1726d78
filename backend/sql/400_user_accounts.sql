-- Accounts: password resets asked by phone, the phone form they are matched
-- by, and the technician list procedure.

-- One row per password reset sent; at most two per account in 24 hours.
CREATE TABLE internal.password_resets (
    id bigserial PRIMARY KEY,
    user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX password_resets_user_created_idx ON internal.password_resets (user_id, created_at);

-- A phone number in its national form: digits only, "+90 532 ..." and
-- "532 ..." both become "0532...". Stored numbers may be typed either way.
CREATE FUNCTION internal.national_phone(phone text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN d ~ '^90[0-9]{10}$' THEN '0' || substr(d, 3)
        WHEN d ~ '^[1-9][0-9]{9}$' THEN '0' || d
        ELSE d
    END
    FROM (SELECT regexp_replace(coalesce(phone, ''), '[^0-9]', '', 'g') AS d) digits
$$;
REVOKE ALL ON FUNCTION internal.national_phone(text) FROM PUBLIC;

-- The active technicians, as the caller may see them (row rules apply).
CREATE FUNCTION public.get_technicians_only() RETURNS SETOF public.profiles
LANGUAGE sql STABLE AS $$
    SELECT * FROM public.profiles WHERE role = 'technician' AND is_active ORDER BY name NULLS LAST
$$;
REVOKE ALL ON FUNCTION public.get_technicians_only() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_technicians_only() TO authenticated, service_role;
