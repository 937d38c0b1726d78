-- A building manager reads his buildings' technicians with the e-mail left
-- empty rather than null: the program's user rows need the e-mail as a text,
-- and a null one dropped every such technician from his screens ("no
-- technician assigned" on buildings that have one). Nothing more is shown.
CREATE OR REPLACE FUNCTION logic.profiles() RETURNS SETOF public.profiles
LANGUAGE sql STABLE AS $$
    SELECT p.* FROM public.profiles p WHERE NOT auth.is_building_manager()
    UNION ALL
    SELECT (jsonb_populate_record(p,
        CASE WHEN p.id = auth.uid() OR p.role = 'buildingManager' THEN '{}'::jsonb
             WHEN p.role = 'technician' THEN
                 '{"email": "", "identity_number": null, "certificate_number": null, "customer_code": null,
                   "building_name": null, "company_name": null, "title": null, "tax_number": null,
                   "tax_office": null, "building_ids": []}'::jsonb
             ELSE '{"identity_number": null, "certificate_number": null, "tax_number": null, "tax_office": null,
                    "building_ids": []}'::jsonb END)).*
    FROM public.profiles p WHERE auth.is_building_manager()
$$;
