-- A building manager reads, of the firm's technicians, only those serving his
-- own buildings (the primary technician or one the building is given to),
-- and of them only the name and phone his
-- screens show; the managers' rows stay readable as before (his requests and
-- notices go to them). His own row stays wholly his.
CREATE OR REPLACE FUNCTION auth.is_technician_of_my_buildings(p_profile uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT auth.is_building_manager() AND auth.uid() IS NOT NULL AND EXISTS (
        SELECT 1 FROM public.buildings b
        WHERE b.manager_id = auth.uid()
          AND (b.primary_technician_id = p_profile
               OR b.id::text = ANY((SELECT t.building_ids FROM public.profiles t WHERE t.id = p_profile)::text[])))
$$;
REVOKE ALL ON FUNCTION auth.is_technician_of_my_buildings(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.is_technician_of_my_buildings(uuid) TO authenticated, service_role;

DROP POLICY profiles_select ON public.profiles;
CREATE POLICY profiles_select ON public.profiles FOR SELECT TO authenticated
    USING (auth.is_staff() OR id = auth.uid()
           OR (auth.is_building_manager()
               AND (role = 'manager' OR (role = 'technician' AND auth.is_technician_of_my_buildings(id)))));

-- The reader: a technician's row reaches a building manager as id, role,
-- name and phone (flags and dates carry nothing personal); a manager's row
-- keeps name, phone and e-mail as before.
CREATE OR REPLACE FUNCTION logic.profiles() RETURNS SETOF public.profiles
LANGUAGE sql STABLE AS $$
    SELECT p.* FROM public.profiles p WHERE NOT auth.is_building_manager()
    UNION ALL
    SELECT (jsonb_populate_record(p,
        CASE WHEN p.id = auth.uid() OR p.role = 'buildingManager' THEN '{}'::jsonb
             WHEN p.role = 'technician' THEN
                 '{"email": null, "identity_number": null, "certificate_number": null, "customer_code": null,
                   "building_name": null, "company_name": null, "title": null, "tax_number": null,
                   "tax_office": null, "building_ids": []}'::jsonb
             ELSE '{"identity_number": null, "certificate_number": null, "tax_number": null, "tax_office": null,
                    "building_ids": []}'::jsonb END)).*
    FROM public.profiles p WHERE auth.is_building_manager()
$$;
