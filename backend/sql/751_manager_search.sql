-- The building-manager search of the managers' wizards: active building
-- managers whose name or e-mail holds the text, or who manage an active
-- building whose name holds it (case ignored, the text taken literally),
-- each with his active buildings by name. Managers only: the answer holds
-- the customers' e-mail addresses.
CREATE FUNCTION public.search_managers_with_buildings(search_query text)
RETURNS TABLE (manager_id text, manager_name text, manager_email text, buildings jsonb)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    q text := lower(coalesce(search_query, ''));
BEGIN
    IF NOT auth.is_manager() THEN
        RAISE EXCEPTION 'only managers search building managers' USING ERRCODE = '42501';
    END IF;
    RETURN QUERY
    SELECT p.id::text, coalesce(p.name, ''), coalesce(p.email, ''),
           coalesce((SELECT jsonb_agg(jsonb_build_object('id', b.id::text, 'name', b.name) ORDER BY b.name, b.id)
                     FROM public.buildings b WHERE b.manager_id = p.id AND b.is_active), '[]'::jsonb)
    FROM public.profiles p
    WHERE p.role = 'buildingManager' AND p.is_active
      AND (strpos(lower(coalesce(p.name, '')), q) > 0 OR strpos(lower(coalesce(p.email, '')), q) > 0
           OR EXISTS (SELECT 1 FROM public.buildings b
                      WHERE b.manager_id = p.id AND b.is_active AND strpos(lower(b.name), q) > 0))
    ORDER BY p.name, p.id
    LIMIT 50;
END
$$;

REVOKE ALL ON FUNCTION public.search_managers_with_buildings(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.search_managers_with_buildings(text) TO authenticated, service_role;
