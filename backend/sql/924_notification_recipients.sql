-- Whom a notification may be written for. Managers notify anyone (the
-- technicians' messages, the assignments, the contract notices); a
-- technician notifies the managers and the building managers of the
-- buildings he works in (his maintenance started or changed); anyone writes
-- his own. Restrictive, so it holds beside every permissive insert rule.
CREATE FUNCTION auth.may_notify(p_user uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT p_user = auth.uid() OR auth.is_manager()
        OR (auth.is_technician() AND (
            EXISTS (SELECT 1 FROM public.profiles p WHERE p.id = p_user AND p.role = 'manager')
            OR EXISTS (SELECT 1 FROM public.buildings b WHERE b.manager_id = p_user
                       AND (b.id IN (SELECT auth.my_technician_building_ids())
                            OR EXISTS (SELECT 1 FROM public.elevators e WHERE e.building_id = b.id
                                       AND (e.technician_id = auth.uid()
                                            OR EXISTS (SELECT 1 FROM public.maintenances m
                                                       WHERE m.elevator_id = e.id AND m.technician_id = auth.uid())
                                            OR EXISTS (SELECT 1 FROM public.issues i
                                                       WHERE i.elevator_id = e.id AND i.technician_id = auth.uid())))))))
$$;
REVOKE ALL ON FUNCTION auth.may_notify(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.may_notify(uuid) TO authenticated, service_role;

CREATE POLICY notifications_recipient ON public.notifications AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (auth.may_notify(user_id));
