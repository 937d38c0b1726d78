-- Row-level security on every table, by the caller's app_metadata.role:
-- managers see and change the firm's data; technicians what their work needs;
-- building managers only their own buildings and what hangs on them; the
-- anonymous key only what is read before sign-in. Functions of the server run
-- with service rights and check roles themselves.

-- Lookups the rules use; they run with the owner's rights so a rule does not
-- recurse through the rules of the tables it looks at.
CREATE OR REPLACE FUNCTION auth.my_building_ids() RETURNS SETOF uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT id FROM public.buildings WHERE manager_id = auth.uid()
$$;

CREATE OR REPLACE FUNCTION auth.my_elevator_ids() RETURNS SETOF text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id
    WHERE b.manager_id = auth.uid()
$$;

CREATE OR REPLACE FUNCTION auth.my_conversation_ids() RETURNS SETOF uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT conversation_id FROM public.chat_conversation_participants WHERE user_id = auth.uid()
$$;

-- Configuration rows the program reads before anyone signs in.
CREATE OR REPLACE FUNCTION auth.is_public_configuration(config_key text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT config_key IN ('app_minimum_version_windows', 'app_latest_version_windows')
$$;

REVOKE ALL ON FUNCTION auth.my_building_ids(), auth.my_elevator_ids(), auth.my_conversation_ids(),
    auth.is_public_configuration(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.my_building_ids(), auth.my_elevator_ids(), auth.my_conversation_ids(),
    auth.is_public_configuration(text) TO anon, authenticated, service_role;

DO $$
DECLARE
    t text;
BEGIN
    FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' LOOP
        EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    END LOOP;
END
$$;

GRANT SELECT ON public.company_contact, public.system_configurations TO anon;

-- profiles -------------------------------------------------------------------
CREATE POLICY profiles_select ON public.profiles FOR SELECT TO authenticated
    USING (auth.is_staff() OR id = auth.uid()
           OR (auth.is_building_manager() AND role IN ('technician', 'manager')));
CREATE POLICY profiles_insert ON public.profiles FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager());
CREATE POLICY profiles_update ON public.profiles FOR UPDATE TO authenticated
    USING (auth.is_manager() OR id = auth.uid() OR (auth.is_technician() AND role = 'buildingManager'))
    WITH CHECK (auth.is_manager() OR id = auth.uid() OR (auth.is_technician() AND role = 'buildingManager'));
CREATE POLICY profiles_delete ON public.profiles FOR DELETE TO authenticated
    USING (auth.is_manager());

-- Only managers change roles; building managers also keep their activity,
-- status, buildings and customer code as the firm set them.
CREATE OR REPLACE FUNCTION internal.guard_profile_update() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() THEN
        RETURN NEW;
    END IF;
    IF NEW.role IS DISTINCT FROM OLD.role THEN
        RAISE EXCEPTION 'only managers may change a role' USING ERRCODE = '42501';
    END IF;
    IF NEW.id IS DISTINCT FROM OLD.id THEN
        RAISE EXCEPTION 'a profile id cannot change' USING ERRCODE = '42501';
    END IF;
    IF auth.is_building_manager() AND (NEW.is_active IS DISTINCT FROM OLD.is_active
            OR NEW.status IS DISTINCT FROM OLD.status
            OR NEW.building_ids IS DISTINCT FROM OLD.building_ids
            OR NEW.customer_code IS DISTINCT FROM OLD.customer_code) THEN
        RAISE EXCEPTION 'these profile fields are kept by the firm' USING ERRCODE = '42501';
    END IF;
    IF auth.is_technician() AND OLD.id = auth.uid() AND NEW.is_active IS DISTINCT FROM OLD.is_active THEN
        RAISE EXCEPTION 'only managers may change an account''s activity' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER profiles_guard BEFORE UPDATE ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.guard_profile_update();

-- registry -------------------------------------------------------------------
CREATE POLICY buildings_select ON public.buildings FOR SELECT TO authenticated
    USING (auth.is_staff() OR manager_id = auth.uid());
CREATE POLICY buildings_write ON public.buildings FOR ALL TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

CREATE POLICY blocks_select ON public.blocks FOR SELECT TO authenticated
    USING (auth.is_staff() OR building_id IN (SELECT auth.my_building_ids()));
CREATE POLICY blocks_insert ON public.blocks FOR INSERT TO authenticated WITH CHECK (auth.is_staff());
CREATE POLICY blocks_update ON public.blocks FOR UPDATE TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());
CREATE POLICY blocks_delete ON public.blocks FOR DELETE TO authenticated USING (auth.is_manager());

CREATE POLICY elevators_select ON public.elevators FOR SELECT TO authenticated
    USING (auth.is_staff() OR building_id IN (SELECT auth.my_building_ids()));
CREATE POLICY elevators_insert ON public.elevators FOR INSERT TO authenticated WITH CHECK (auth.is_manager());
CREATE POLICY elevators_update ON public.elevators FOR UPDATE TO authenticated
    USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY elevators_delete ON public.elevators FOR DELETE TO authenticated USING (auth.is_manager());

CREATE POLICY contracts_select ON public.contracts FOR SELECT TO authenticated
    USING (auth.is_staff() OR customer_id = auth.uid() OR building_id IN (SELECT auth.my_building_ids()));
CREATE POLICY contracts_write ON public.contracts FOR ALL TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

CREATE POLICY contract_elevator_links_select ON public.contract_elevator_links FOR SELECT TO authenticated
    USING (auth.is_staff() OR contract_id IN (SELECT id FROM public.contracts));
CREATE POLICY contract_elevator_links_write ON public.contract_elevator_links FOR ALL TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

CREATE POLICY contract_changes_select ON public.contract_changes FOR SELECT TO authenticated
    USING (auth.is_staff() OR contract_id IN (SELECT id FROM public.contracts));
CREATE POLICY contract_changes_insert ON public.contract_changes FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff());
CREATE POLICY contract_changes_update ON public.contract_changes FOR UPDATE TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());
CREATE POLICY contract_changes_delete ON public.contract_changes FOR DELETE TO authenticated
    USING (auth.is_manager());

-- field work -----------------------------------------------------------------
CREATE POLICY maintenances_select ON public.maintenances FOR SELECT TO authenticated
    USING (auth.is_staff() OR elevator_id IN (SELECT auth.my_elevator_ids()));
CREATE POLICY maintenances_insert ON public.maintenances FOR INSERT TO authenticated WITH CHECK (auth.is_staff());
CREATE POLICY maintenances_update ON public.maintenances FOR UPDATE TO authenticated
    USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY maintenances_delete ON public.maintenances FOR DELETE TO authenticated USING (auth.is_manager());

CREATE POLICY maintenance_photos_select ON public.maintenance_photos FOR SELECT TO authenticated
    USING (auth.is_staff() OR maintenance_id IN (SELECT id FROM public.maintenances));
CREATE POLICY maintenance_photos_insert ON public.maintenance_photos FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff());
CREATE POLICY maintenance_photos_update ON public.maintenance_photos FOR UPDATE TO authenticated
    USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY maintenance_photos_delete ON public.maintenance_photos FOR DELETE TO authenticated
    USING (auth.is_manager());

CREATE POLICY issues_select ON public.issues FOR SELECT TO authenticated
    USING (auth.is_staff() OR building_manager_id = auth.uid() OR elevator_id IN (SELECT auth.my_elevator_ids()));
CREATE POLICY issues_insert ON public.issues FOR INSERT TO authenticated WITH CHECK (auth.is_staff());
CREATE POLICY issues_update ON public.issues FOR UPDATE TO authenticated
    USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY issues_delete ON public.issues FOR DELETE TO authenticated USING (auth.is_manager());

CREATE POLICY issue_maintenance_links_select ON public.issue_maintenance_links FOR SELECT TO authenticated
    USING (auth.is_staff() OR issue_id IN (SELECT id FROM public.issues));
CREATE POLICY issue_maintenance_links_insert ON public.issue_maintenance_links FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff());
CREATE POLICY issue_maintenance_links_update ON public.issue_maintenance_links FOR UPDATE TO authenticated
    USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY issue_maintenance_links_delete ON public.issue_maintenance_links FOR DELETE TO authenticated
    USING (auth.is_manager());

CREATE POLICY related_issues_select ON public.related_issues FOR SELECT TO authenticated
    USING (auth.is_staff() OR issue_id IN (SELECT id FROM public.issues));
CREATE POLICY related_issues_insert ON public.related_issues FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff());
CREATE POLICY related_issues_update ON public.related_issues FOR UPDATE TO authenticated
    USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY related_issues_delete ON public.related_issues FOR DELETE TO authenticated
    USING (auth.is_manager());

CREATE POLICY issue_photos_select ON public.issue_photos FOR SELECT TO authenticated
    USING (auth.is_staff() OR issue_id IN (SELECT id FROM public.issues));
CREATE POLICY issue_photos_insert ON public.issue_photos FOR INSERT TO authenticated WITH CHECK (auth.is_staff());
CREATE POLICY issue_photos_update ON public.issue_photos FOR UPDATE TO authenticated
    USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY issue_photos_delete ON public.issue_photos FOR DELETE TO authenticated USING (auth.is_manager());

CREATE POLICY replaced_parts_select ON public.replaced_parts FOR SELECT TO authenticated
    USING (auth.is_staff() OR issue_id IN (SELECT id FROM public.issues)
           OR maintenance_id IN (SELECT id FROM public.maintenances));
CREATE POLICY replaced_parts_insert ON public.replaced_parts FOR INSERT TO authenticated WITH CHECK (auth.is_staff());
CREATE POLICY replaced_parts_update ON public.replaced_parts FOR UPDATE TO authenticated
    USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY replaced_parts_delete ON public.replaced_parts FOR DELETE TO authenticated USING (auth.is_manager());

CREATE POLICY periodic_maintenance_configs_select ON public.periodic_maintenance_configs FOR SELECT TO authenticated
    USING (auth.is_staff() OR elevator_id IN (SELECT auth.my_elevator_ids()));
CREATE POLICY periodic_maintenance_configs_insert ON public.periodic_maintenance_configs FOR INSERT
    TO authenticated WITH CHECK (auth.is_staff());
CREATE POLICY periodic_maintenance_configs_update ON public.periodic_maintenance_configs FOR UPDATE
    TO authenticated USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY periodic_maintenance_configs_delete ON public.periodic_maintenance_configs FOR DELETE
    TO authenticated USING (auth.is_manager());

-- a technician's own notes; managers all of them
CREATE POLICY technician_notes_all ON public.technician_notes FOR ALL TO authenticated
    USING (auth.is_manager() OR (auth.is_technician() AND technician_id = auth.uid()))
    WITH CHECK (auth.is_manager() OR (auth.is_technician() AND technician_id = auth.uid()));

CREATE POLICY technician_monthly_reports_select ON public.technician_monthly_reports FOR SELECT TO authenticated
    USING (auth.is_manager() OR technician_id = auth.uid());
CREATE POLICY technician_monthly_reports_write ON public.technician_monthly_reports FOR ALL TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

-- everyone reads and marks only their own notifications; staff send them
CREATE POLICY notifications_select ON public.notifications FOR SELECT TO authenticated
    USING (user_id = auth.uid());
CREATE POLICY notifications_insert ON public.notifications FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() OR user_id = auth.uid());
CREATE POLICY notifications_update ON public.notifications FOR UPDATE TO authenticated
    USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
CREATE POLICY notifications_delete ON public.notifications FOR DELETE TO authenticated
    USING (user_id = auth.uid());

-- statistics -----------------------------------------------------------------
CREATE POLICY entity_status_history_select ON public.entity_status_history FOR SELECT TO authenticated
    USING (auth.is_staff());
CREATE POLICY entity_status_history_insert ON public.entity_status_history FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff());
CREATE POLICY entity_status_history_change ON public.entity_status_history FOR UPDATE TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());
CREATE POLICY entity_status_history_delete ON public.entity_status_history FOR DELETE TO authenticated
    USING (auth.is_manager());

CREATE POLICY monthly_status_snapshots_select ON public.monthly_status_snapshots FOR SELECT TO authenticated
    USING (auth.is_staff());
CREATE POLICY monthly_status_snapshots_write ON public.monthly_status_snapshots FOR ALL TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

-- configuration and contact --------------------------------------------------
CREATE POLICY system_configurations_select ON public.system_configurations FOR SELECT TO authenticated
    USING (true);
CREATE POLICY system_configurations_public ON public.system_configurations FOR SELECT TO anon
    USING (auth.is_public_configuration(key));
CREATE POLICY system_configurations_write ON public.system_configurations FOR ALL TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

CREATE POLICY company_contact_select ON public.company_contact FOR SELECT TO anon, authenticated USING (true);
CREATE POLICY company_contact_write ON public.company_contact FOR ALL TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

-- maps -----------------------------------------------------------------------
CREATE POLICY technician_locations_select ON public.technician_locations FOR SELECT TO authenticated
    USING (auth.is_manager() OR technician_id = auth.uid());
CREATE POLICY technician_locations_insert ON public.technician_locations FOR INSERT TO authenticated
    WITH CHECK (auth.is_technician() AND technician_id = auth.uid());
CREATE POLICY technician_locations_update ON public.technician_locations FOR UPDATE TO authenticated
    USING (technician_id = auth.uid()) WITH CHECK (technician_id = auth.uid());
CREATE POLICY technician_locations_delete ON public.technician_locations FOR DELETE TO authenticated
    USING (auth.is_manager() OR technician_id = auth.uid());

CREATE POLICY geocoding_cache_select ON public.geocoding_cache FOR SELECT TO authenticated USING (auth.is_staff());
CREATE POLICY geocoding_cache_insert ON public.geocoding_cache FOR INSERT TO authenticated WITH CHECK (auth.is_staff());
CREATE POLICY geocoding_cache_update ON public.geocoding_cache FOR UPDATE TO authenticated
    USING (auth.is_staff()) WITH CHECK (auth.is_staff());
CREATE POLICY geocoding_cache_delete ON public.geocoding_cache FOR DELETE TO authenticated USING (auth.is_manager());

-- chat: participants only, whatever their role --------------------------------
CREATE POLICY chat_conversations_select ON public.chat_conversations FOR SELECT TO authenticated
    USING (id IN (SELECT auth.my_conversation_ids()) OR created_by = auth.uid());
CREATE POLICY chat_conversations_insert ON public.chat_conversations FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() AND created_by = auth.uid());
CREATE POLICY chat_conversations_update ON public.chat_conversations FOR UPDATE TO authenticated
    USING (id IN (SELECT auth.my_conversation_ids())) WITH CHECK (id IN (SELECT auth.my_conversation_ids()));
CREATE POLICY chat_conversations_delete ON public.chat_conversations FOR DELETE TO authenticated
    USING (created_by = auth.uid());

CREATE POLICY chat_participants_select ON public.chat_conversation_participants FOR SELECT TO authenticated
    USING (conversation_id IN (SELECT auth.my_conversation_ids()));
CREATE POLICY chat_participants_insert ON public.chat_conversation_participants FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() AND conversation_id IN (SELECT id FROM public.chat_conversations WHERE created_by = auth.uid()));
CREATE POLICY chat_participants_update ON public.chat_conversation_participants FOR UPDATE TO authenticated
    USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
CREATE POLICY chat_participants_delete ON public.chat_conversation_participants FOR DELETE TO authenticated
    USING (user_id = auth.uid()
           OR conversation_id IN (SELECT id FROM public.chat_conversations WHERE created_by = auth.uid()));

CREATE POLICY chat_messages_select ON public.chat_messages FOR SELECT TO authenticated
    USING (conversation_id IN (SELECT auth.my_conversation_ids()));
CREATE POLICY chat_messages_insert ON public.chat_messages FOR INSERT TO authenticated
    WITH CHECK (sender_id = auth.uid() AND conversation_id IN (SELECT auth.my_conversation_ids()));
CREATE POLICY chat_messages_update ON public.chat_messages FOR UPDATE TO authenticated
    USING (sender_id = auth.uid()) WITH CHECK (sender_id = auth.uid());
CREATE POLICY chat_messages_delete ON public.chat_messages FOR DELETE TO authenticated
    USING (sender_id = auth.uid());
