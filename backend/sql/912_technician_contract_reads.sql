-- A technician reads the contracts of the buildings in his care (those he
-- is the primary technician of and those of his profile's list) and the
-- ones he wrote himself, never the rest of the firm's: their customers'
-- identity numbers and signatures stay with the managers. The contract
-- actions and get_contracts_created_by_user read as the caller, so this one
-- rule holds on every path; the tables that hang on a contract, and its
-- file, follow the contract.
CREATE OR REPLACE FUNCTION auth.my_technician_building_ids() RETURNS SETOF uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT b.id FROM public.buildings b
    WHERE auth.is_technician() AND auth.uid() IS NOT NULL
      AND (b.primary_technician_id = auth.uid()
           OR b.id::text = ANY (coalesce((SELECT p.building_ids FROM public.profiles p WHERE p.id = auth.uid()),
                                         '{}')))
$$;
REVOKE ALL ON FUNCTION auth.my_technician_building_ids() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.my_technician_building_ids() TO authenticated, service_role;

DROP POLICY contracts_select ON public.contracts;
CREATE POLICY contracts_select ON public.contracts FOR SELECT TO authenticated
    USING (auth.is_manager() OR customer_id = auth.uid() OR building_id IN (SELECT auth.my_building_ids())
           OR (auth.is_technician() AND (created_by = auth.uid()
                                         OR building_id IN (SELECT auth.my_technician_building_ids()))));

DROP POLICY contract_elevator_links_select ON public.contract_elevator_links;
CREATE POLICY contract_elevator_links_select ON public.contract_elevator_links FOR SELECT TO authenticated
    USING (auth.is_manager() OR contract_id IN (SELECT id FROM public.contracts));

DROP POLICY contract_changes_select ON public.contract_changes;
CREATE POLICY contract_changes_select ON public.contract_changes FOR SELECT TO authenticated
    USING (auth.is_manager() OR contract_id IN (SELECT id FROM public.contracts));

DROP POLICY contract_photos_select ON public.contract_photos;
CREATE POLICY contract_photos_select ON public.contract_photos FOR SELECT TO authenticated
    USING (auth.is_manager() OR contract_id IN (SELECT id FROM public.contracts));

DROP POLICY contracts_select ON storage.objects;
CREATE POLICY contracts_select ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id = 'contracts' AND (auth.is_manager() OR storage.contract_file_visible(name)
                                        OR (auth.is_technician() AND owner = auth.uid())));
