-- What a building manager reads of the firm's people: his screens show a
-- technician's or manager's name, phone and e-mail, never identity,
-- certificate or tax numbers, nor the buildings they are given. Row rules
-- cannot hide columns, so every read of profiles goes through this reader:
-- the table interface and its embeds (a function in logic named after a
-- public table is that table's reader), realtime deliveries, the edge
-- functions' reads and the procedures. It runs as the caller, so the row
-- rules of profiles still decide which rows.
CREATE FUNCTION logic.profiles() RETURNS SETOF public.profiles
LANGUAGE sql STABLE AS $$
    SELECT p.* FROM public.profiles p WHERE NOT auth.is_building_manager()
    UNION ALL
    SELECT (jsonb_populate_record(p,
        CASE WHEN p.id = auth.uid() OR p.role = 'buildingManager' THEN '{}'::jsonb
             ELSE '{"identity_number": null, "certificate_number": null, "tax_number": null, "tax_office": null,
                    "building_ids": []}'::jsonb END)).*
    FROM public.profiles p WHERE auth.is_building_manager()
$$;

-- The active technicians, as the caller may see them.
CREATE OR REPLACE FUNCTION public.get_technicians_only() RETURNS SETOF public.profiles
LANGUAGE sql STABLE AS $$
    SELECT * FROM logic.profiles() WHERE role = 'technician' AND is_active ORDER BY name NULLS LAST
$$;

-- Whoever may be refused the table may ask the reader, which refuses alike.
GRANT USAGE ON SCHEMA logic TO anon;
GRANT EXECUTE ON FUNCTION logic.profiles() TO anon;
