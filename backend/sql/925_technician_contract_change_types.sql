-- A technician's actions log only a building's hand-over to another customer,
-- an elevator added outside the contract and a renewal he made; the other
-- entries (dates, fees, activation) follow changes only managers make.
CREATE POLICY contract_changes_technician_types ON public.contract_changes AS RESTRICTIVE FOR INSERT
    TO authenticated
    WITH CHECK (NOT auth.is_technician()
                OR change_type IN ('customer_transfer', 'elevator_added_outside_contract', 'contract_renewed'));
