-- Who an issue is about comes from the token and the database, never from
-- the request: on every path that creates an issue (issue-operations
-- createIssue, create_issue_from_maintenance, the table) the reporter is the
-- signed-in caller (or nobody, when the report names none) and the building
-- manager is the one of the elevator's building. Later changes keep both, and move the building manager only with
-- the elevator.
CREATE OR REPLACE FUNCTION internal.issue_people() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    -- the service key (seeding, jobs) writes the rows it means
    IF auth.role() IS DISTINCT FROM 'authenticated' AND auth.role() IS DISTINCT FROM 'anon' THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'INSERT' THEN
        -- a report names its reporter or nobody (the office's reports name none)
        IF coalesce(NEW.detected_by, '') <> '' THEN
            NEW.detected_by := auth.uid()::text;
        END IF;
    ELSE
        NEW.detected_by := OLD.detected_by;
    END IF;
    IF TG_OP = 'INSERT' OR NEW.elevator_id IS DISTINCT FROM OLD.elevator_id THEN
        NEW.building_manager_id := (SELECT b.manager_id FROM public.elevators e
                                    JOIN public.buildings b ON b.id = e.building_id WHERE e.id = NEW.elevator_id);
    ELSE
        NEW.building_manager_id := OLD.building_manager_id;
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.issue_people() FROM PUBLIC;
DROP TRIGGER IF EXISTS issues_people ON public.issues;
CREATE TRIGGER issues_people BEFORE INSERT OR UPDATE ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.issue_people();
