-- The technicians offered for new work (a maintenance, a note, a building, a
-- conversation) are the active ones, as the table read beside it answers; the
-- managers' technician list reads every technician by role, since its
-- "Pasif" and "Tümü" show the deactivated ones.
CREATE OR REPLACE FUNCTION public.get_technicians_only() RETURNS SETOF public.profiles
LANGUAGE sql STABLE AS $$
    SELECT * FROM logic.profiles() WHERE role = 'technician' AND is_active ORDER BY name NULLS LAST
$$;
