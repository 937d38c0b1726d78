-- Activations and deactivations are recorded by managers, and by a
-- building's primary technician for the customers of the hand-over he makes
-- (the building manager reassignment screen records the old and the new
-- customer's change): customer-operations recordEntityStatusChange writes as
-- the caller, so the table's rule is the one answer on both paths. The
-- author is the caller.
CREATE FUNCTION auth.is_customer_of_my_hand_over(p_customer text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT auth.is_technician() AND auth.uid() IS NOT NULL AND EXISTS (
        SELECT 1 FROM public.buildings b
        WHERE b.primary_technician_id = auth.uid()
          AND (b.manager_id::text = p_customer
               OR EXISTS (SELECT 1 FROM public.contract_changes cc JOIN public.contracts c ON c.id = cc.contract_id
                          WHERE c.building_id = b.id AND cc.change_type = 'customer_transfer'
                            AND cc.change_details ->> 'old_customer_id' = p_customer)))
$$;
REVOKE ALL ON FUNCTION auth.is_customer_of_my_hand_over(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.is_customer_of_my_hand_over(text) TO authenticated, service_role;

DROP POLICY entity_status_history_insert ON public.entity_status_history;
CREATE POLICY entity_status_history_insert ON public.entity_status_history FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager()
                OR (entity_type = 'customer' AND changed_by = auth.uid() AND auth.is_customer_of_my_hand_over(entity_id)));
