-- The technicians as the caller may see them, active or not: the managers'
-- technician list filters them itself ("Aktif", "Pasif", "Tümü"), and a
-- deactivated technician is opened and reactivated from it.
CREATE OR REPLACE FUNCTION public.get_technicians_only() RETURNS SETOF public.profiles
LANGUAGE sql STABLE AS $$
    SELECT * FROM logic.profiles() WHERE role = 'technician' ORDER BY name NULLS LAST
$$;
