-- Who may write which note, the same on the table and through
-- technician-notes-operations: a note belongs to a technician; a technician
-- writes only his own personal or system notes; a note counts as given by a
-- manager only with that manager as its giver, taken from the token.
CREATE OR REPLACE FUNCTION public.technician_notes_guard() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
    IF TG_OP = 'INSERT' OR NEW.technician_id IS DISTINCT FROM OLD.technician_id THEN
        IF NOT EXISTS (SELECT 1 FROM public.profiles p WHERE p.id = NEW.technician_id AND p.role = 'technician') THEN
            RAISE EXCEPTION 'Not yalnızca bir teknisyene verilebilir' USING ERRCODE = '42501';
        END IF;
    END IF;
    IF auth.uid() IS NULL THEN
        RETURN NEW; -- the service key
    END IF;
    IF auth.is_technician() THEN
        IF TG_OP = 'INSERT' THEN
            IF NEW.note_type = 'manager_assigned' OR NEW.assigned_by IS NOT NULL THEN
                RAISE EXCEPTION 'Teknisyen yönetici notu oluşturamaz' USING ERRCODE = '42501';
            END IF;
        ELSIF NEW.note_type IS DISTINCT FROM OLD.note_type OR NEW.assigned_by IS DISTINCT FROM OLD.assigned_by THEN
            RAISE EXCEPTION 'Notun türü ve atayanı değiştirilemez' USING ERRCODE = '42501';
        END IF;
    ELSIF auth.is_manager() THEN
        IF TG_OP = 'INSERT' THEN
            NEW.assigned_by := CASE WHEN NEW.note_type = 'manager_assigned' THEN auth.uid() END;
        ELSIF NEW.assigned_by IS DISTINCT FROM OLD.assigned_by THEN
            RAISE EXCEPTION 'Notun atayanı değiştirilemez' USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS technician_notes_guard ON public.technician_notes;
CREATE TRIGGER technician_notes_guard BEFORE INSERT OR UPDATE ON public.technician_notes
    FOR EACH ROW EXECUTE FUNCTION public.technician_notes_guard();
-- it runs as the trigger only; nobody calls it
REVOKE ALL ON FUNCTION public.technician_notes_guard() FROM PUBLIC;

CREATE INDEX IF NOT EXISTS technician_notes_agenda_idx ON public.technician_notes (scheduled_date)
    WHERE add_to_agenda;
