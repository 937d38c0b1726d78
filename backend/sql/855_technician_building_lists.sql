-- A building that gets another primary technician leaves the previous
-- technician's list of buildings and joins the new one's, whichever path
-- wrote the building (edge action, table interface, procedure), so no list
-- keeps a building its technician no longer serves.
CREATE FUNCTION internal.follow_primary_technician() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF NEW.primary_technician_id IS NOT DISTINCT FROM OLD.primary_technician_id THEN
        RETURN NULL;
    END IF;
    IF OLD.primary_technician_id IS NOT NULL THEN
        UPDATE public.profiles p SET building_ids = array_remove(p.building_ids, NEW.id::text), updated_at = now()
        WHERE p.id = OLD.primary_technician_id AND NEW.id::text = ANY (p.building_ids);
    END IF;
    IF NEW.primary_technician_id IS NOT NULL THEN
        UPDATE public.profiles p SET building_ids = p.building_ids || NEW.id::text, updated_at = now()
        WHERE p.id = NEW.primary_technician_id AND p.role = 'technician' AND NOT (NEW.id::text = ANY (p.building_ids));
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION internal.follow_primary_technician() FROM PUBLIC;

CREATE TRIGGER buildings_follow_primary_technician AFTER UPDATE OF primary_technician_id ON public.buildings
    FOR EACH ROW EXECUTE FUNCTION internal.follow_primary_technician();
