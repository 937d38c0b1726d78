-- A manager's hand correction of a building's coordinates on the geocoding
-- dashboard (the table path, source "manual") is counted and written into the
-- coordinate history by the change itself, as the on-site correction through
-- the coordinate action is. The restriction period is left as it was: it
-- concerns the technicians' corrections.
CREATE FUNCTION internal.record_manual_coordinate_change() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    IF NEW.geocoding_source IS DISTINCT FROM 'manual'
       OR (NEW.latitude IS NOT DISTINCT FROM OLD.latitude AND NEW.longitude IS NOT DISTINCT FROM OLD.longitude) THEN
        RETURN NEW;
    END IF;
    NEW.coordinate_update_count := coalesce(OLD.coordinate_update_count, 0) + 1;
    RETURN NEW;
END
$$;
CREATE TRIGGER buildings_manual_coordinate_count BEFORE UPDATE OF latitude, longitude ON public.buildings
    FOR EACH ROW EXECUTE FUNCTION internal.record_manual_coordinate_change();

-- The history row, written with service rights (the table takes no writes
-- from callers); who changed it is the caller of the update.
CREATE FUNCTION internal.log_manual_coordinate_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    INSERT INTO public.building_coordinate_changes (building_id, user_id, change_type, old_latitude, old_longitude,
                                                    new_latitude, new_longitude, change_reason)
    VALUES (NEW.id, (SELECT p.id FROM public.profiles p WHERE p.id = auth.uid()), 'manager_update', OLD.latitude,
            OLD.longitude, NEW.latitude, NEW.longitude, 'Geocoding panelinden elle düzeltme');
    RETURN NULL;
END
$$;
CREATE TRIGGER buildings_manual_coordinate_log AFTER UPDATE OF latitude, longitude ON public.buildings
    FOR EACH ROW
    WHEN (NEW.geocoding_source IS NOT DISTINCT FROM 'manual'
          AND (NEW.latitude IS DISTINCT FROM OLD.latitude OR NEW.longitude IS DISTINCT FROM OLD.longitude))
    EXECUTE FUNCTION internal.log_manual_coordinate_change();
REVOKE ALL ON FUNCTION internal.log_manual_coordinate_change() FROM PUBLIC;
