-- The firm's activity feed: what was created, assigned, started and finished,
-- written by triggers whatever path made the change, and served by
-- manager-operations scoped to the caller (managers all of it, building
-- managers their own buildings, technicians their own work).

CREATE TABLE internal.activity_log (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    notification_type text NOT NULL,
    entity_type text NOT NULL,
    entity_id text,
    entity_name text,
    title text NOT NULL,
    message text NOT NULL,
    priority text NOT NULL DEFAULT 'medium',
    related_id text,
    related_type text,
    related_data jsonb,
    building_id uuid,     -- the building it concerns, for the building's manager
    technician_id uuid,   -- the technician whose work it is
    actor_id uuid,        -- who made the change (from the request's token)
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX activity_log_created_at_idx ON internal.activity_log (created_at DESC);
CREATE INDEX activity_log_building_idx ON internal.activity_log (building_id, created_at DESC);
CREATE INDEX activity_log_technician_idx ON internal.activity_log (technician_id, created_at DESC);
CREATE INDEX activity_log_actor_idx ON internal.activity_log (actor_id, created_at DESC);

CREATE FUNCTION internal.log_activity(p_type text, p_entity_type text, p_entity_id text, p_entity_name text,
                                      p_title text, p_message text, p_building_id uuid, p_technician_id uuid,
                                      p_priority text DEFAULT 'medium', p_related_data jsonb DEFAULT NULL)
RETURNS void
LANGUAGE sql VOLATILE SET search_path = public, pg_temp AS $$
    INSERT INTO internal.activity_log (notification_type, entity_type, entity_id, entity_name, title, message, priority,
                                       related_id, related_type, related_data, building_id, technician_id, actor_id)
    VALUES (p_type, p_entity_type, p_entity_id, p_entity_name, p_title, p_message, p_priority, p_entity_id,
            p_entity_type, p_related_data, p_building_id, p_technician_id, auth.uid())
$$;

CREATE FUNCTION internal.issue_status_label(status text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE status
               WHEN 'reported' THEN 'Arızalı'
               WHEN 'inProgress' THEN 'Devam Ediyor'
               WHEN 'paused' THEN 'Duraklatıldı'
               WHEN 'PendingApproval' THEN 'Onay Bekliyor'
               WHEN 'resolved' THEN 'Çözüldü'
               ELSE status
           END
$$;

CREATE FUNCTION internal.elevator_label(p_elevator_id text) RETURNS text
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT coalesce(nullif(e.custom_label, ''), nullif(e.name, ''), nullif(e.serial_number, ''), e.id)
    FROM public.elevators e WHERE e.id = p_elevator_id
$$;

-- A feed entry must never stop the change it reports: failures are warnings.
CREATE FUNCTION internal.activity_from_issue() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    building uuid;
    place text;
BEGIN
    BEGIN
        SELECT e.building_id INTO building FROM public.elevators e WHERE e.id = NEW.elevator_id;
        place := coalesce(nullif(NEW.building_name, ''), internal.elevator_label(NEW.elevator_id), '');
        IF TG_OP = 'INSERT' THEN
            PERFORM internal.log_activity('issueCreated', 'issue', NEW.id::text, NEW.title, 'Yeni Arıza Bildirimi',
                                          place || ': ' || coalesce(NEW.title, ''), building, NEW.technician_id,
                                          CASE WHEN NEW.is_urgent OR NEW.severity IN ('high', 'critical') THEN 'high'
                                               ELSE 'medium' END);
        ELSE
            IF NEW.technician_id IS DISTINCT FROM OLD.technician_id AND NEW.technician_id IS NOT NULL THEN
                PERFORM internal.log_activity('newIssueAssigned', 'issue', NEW.id::text, NEW.title, 'Yeni Arıza Atandı',
                                              place || ': ' || coalesce(NEW.title, '') || ' - '
                                                  || coalesce(NEW.technician_name, ''),
                                              building, NEW.technician_id);
            END IF;
            IF NEW.status IS DISTINCT FROM OLD.status THEN
                IF NEW.status = 'resolved' THEN
                    PERFORM internal.log_activity('issueResolved', 'issue', NEW.id::text, NEW.title, 'Arıza Çözüldü',
                                                  place || ': ' || coalesce(NEW.title, ''), building, NEW.technician_id,
                                                  'medium', jsonb_build_object('total_cost', NEW.total_cost,
                                                                               'payment_status', NEW.payment_status));
                ELSE
                    PERFORM internal.log_activity('issueStatusChanged', 'issue', NEW.id::text, NEW.title,
                                                  'Arıza Durumu Değişti',
                                                  place || ': ' || coalesce(NEW.title, '') || ' - '
                                                      || internal.issue_status_label(NEW.status),
                                                  building, NEW.technician_id, 'medium',
                                                  jsonb_build_object('previous_status', OLD.status,
                                                                     'new_status', NEW.status));
                END IF;
            END IF;
        END IF;
    EXCEPTION WHEN others THEN
        RAISE WARNING 'activity of issue % not recorded: %', NEW.id, SQLERRM;
    END;
    RETURN NEW;
END
$$;
CREATE TRIGGER issues_activity AFTER INSERT OR UPDATE OF status, technician_id ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.activity_from_issue();

CREATE FUNCTION internal.activity_from_maintenance() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    building uuid;
    place text;
    status text := lower(NEW.status);
    previous text := CASE WHEN TG_OP = 'UPDATE' THEN lower(OLD.status) END;
BEGIN
    BEGIN
        IF previous IS NOT DISTINCT FROM status THEN
            RETURN NEW;
        END IF;
        SELECT e.building_id, coalesce(nullif(NEW.building_name, ''), b.name, '') INTO building, place
        FROM public.elevators e LEFT JOIN public.buildings b ON b.id = e.building_id WHERE e.id = NEW.elevator_id;
        place := coalesce(place, '') || ' - ' || coalesce(nullif(NEW.elevator_name, ''),
                                                          internal.elevator_label(NEW.elevator_id), '');
        IF status IN ('inprogress', 'in_progress') THEN
            PERFORM internal.log_activity('maintenanceStarted', 'maintenance', NEW.id::text, place, 'Bakım Başladı',
                                          place || ' bakımı başladı.', building, NEW.technician_id);
        ELSIF status = 'completed' THEN
            PERFORM internal.log_activity('maintenanceCompleted', 'maintenance', NEW.id::text, place,
                                          'Bakım Tamamlandı', place || ' bakımı tamamlandı.', building,
                                          NEW.technician_id);
        ELSIF TG_OP = 'INSERT' THEN
            PERFORM internal.log_activity('maintenanceScheduled', 'maintenance', NEW.id::text, place,
                                          'Bakım Planlandı', place || ' için bakım planlandı.', building,
                                          NEW.technician_id);
        END IF;
    EXCEPTION WHEN others THEN
        RAISE WARNING 'activity of maintenance % not recorded: %', NEW.id, SQLERRM;
    END;
    RETURN NEW;
END
$$;
CREATE TRIGGER maintenances_activity AFTER INSERT OR UPDATE OF status ON public.maintenances
    FOR EACH ROW EXECUTE FUNCTION internal.activity_from_maintenance();

CREATE FUNCTION internal.activity_from_registry() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    BEGIN
        IF TG_TABLE_NAME = 'buildings' THEN
            PERFORM internal.log_activity('buildingAdded', 'building', NEW.id::text, NEW.name, 'Bina Eklendi',
                                          coalesce(NEW.name, '') || ' binası eklendi.', NEW.id,
                                          NEW.primary_technician_id);
        ELSIF TG_TABLE_NAME = 'elevators' THEN
            PERFORM internal.log_activity('elevator_added', 'elevator', NEW.id, internal.elevator_label(NEW.id),
                                          'Asansör Eklendi',
                                          coalesce((SELECT b.name FROM public.buildings b WHERE b.id = NEW.building_id), '')
                                              || ' binasına asansör eklendi.',
                                          NEW.building_id, NEW.technician_id);
        ELSIF TG_TABLE_NAME = 'contracts' THEN
            PERFORM internal.log_activity('contractCreated', 'contract', NEW.id::text,
                                          coalesce(NEW.title, NEW.document_number), 'Sözleşme Oluşturuldu',
                                          coalesce(NEW.building_name, NEW.title, '') || ' sözleşmesi oluşturuldu.',
                                          NEW.building_id, NULL);
        ELSIF TG_TABLE_NAME = 'profiles' AND NEW.role = 'buildingManager' THEN
            PERFORM internal.log_activity('customerCreated', 'customer', NEW.id::text, NEW.name, 'Müşteri Oluşturuldu',
                                          coalesce(NEW.name, '') || ' müşterisi oluşturuldu.', NULL, NULL);
        ELSIF TG_TABLE_NAME = 'profiles' AND NEW.role = 'technician' THEN
            PERFORM internal.log_activity('technicianCreated', 'technician', NEW.id::text, NEW.name,
                                          'Teknisyen Oluşturuldu', coalesce(NEW.name, '') || ' teknisyeni oluşturuldu.',
                                          NULL, NEW.id);
        END IF;
    EXCEPTION WHEN others THEN
        RAISE WARNING 'activity of % % not recorded: %', TG_TABLE_NAME, NEW.id, SQLERRM;
    END;
    RETURN NEW;
END
$$;
CREATE TRIGGER buildings_activity AFTER INSERT ON public.buildings
    FOR EACH ROW EXECUTE FUNCTION internal.activity_from_registry();
CREATE TRIGGER elevators_activity AFTER INSERT ON public.elevators
    FOR EACH ROW EXECUTE FUNCTION internal.activity_from_registry();
CREATE TRIGGER contracts_activity AFTER INSERT ON public.contracts
    FOR EACH ROW EXECUTE FUNCTION internal.activity_from_registry();
CREATE TRIGGER profiles_activity AFTER INSERT ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.activity_from_registry();

REVOKE ALL ON FUNCTION internal.log_activity(text, text, text, text, text, text, uuid, uuid, text, jsonb),
    internal.issue_status_label(text), internal.elevator_label(text) FROM PUBLIC;
