-- What a QR label carries (its verification code) proves that whoever
-- scanned it stood at the elevator, so it stays with those who print labels:
-- the payload is kept apart from the elevator row, which every reader of the
-- elevator (table, actions, realtime) sees. elevator-operations generateQRCode
-- hands it to managers; the scan's checks compare against it on the server.
CREATE TABLE internal.elevator_labels (
    elevator_id text PRIMARY KEY,
    payload text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now()
);

INSERT INTO internal.elevator_labels (elevator_id, payload)
SELECT id, qr_code FROM public.elevators WHERE nullif(btrim(qr_code), '') IS NOT NULL;
UPDATE public.elevators SET qr_code = NULL WHERE qr_code IS NOT NULL;

-- A payload written into the row (by the firm's own steps) moves into the
-- labels and the row keeps none. Only managers and the server write one.
-- (The label is written before its row exists, so it names the elevator
-- without a foreign key; the two triggers below keep it with its row.)
CREATE FUNCTION internal.elevator_label_apart() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF TG_OP = 'UPDATE' AND NEW.id IS DISTINCT FROM OLD.id THEN
        UPDATE internal.elevator_labels SET elevator_id = NEW.id WHERE elevator_id = OLD.id;
    END IF;
    IF nullif(btrim(NEW.qr_code), '') IS NOT NULL THEN
        IF coalesce(auth.role(), '') IN ('anon', 'authenticated') AND NOT auth.is_manager() THEN
            RAISE EXCEPTION 'QR etiketini yalnızca yöneticiler oluşturur' USING ERRCODE = '42501';
        END IF;
        INSERT INTO internal.elevator_labels AS l (elevator_id, payload) VALUES (NEW.id, NEW.qr_code)
        ON CONFLICT (elevator_id) DO UPDATE SET payload = excluded.payload, created_at = now();
    END IF;
    NEW.qr_code := NULL;
    RETURN NEW;
END
$$;
CREATE TRIGGER elevators_label_apart BEFORE INSERT OR UPDATE OF qr_code, id ON public.elevators
    FOR EACH ROW EXECUTE FUNCTION internal.elevator_label_apart();

CREATE FUNCTION internal.elevator_label_removed() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    DELETE FROM internal.elevator_labels WHERE elevator_id = OLD.id;
    RETURN NULL;
END
$$;
CREATE TRIGGER elevators_label_removed AFTER DELETE ON public.elevators
    FOR EACH ROW EXECUTE FUNCTION internal.elevator_label_removed();

REVOKE ALL ON FUNCTION internal.elevator_label_apart(), internal.elevator_label_removed() FROM PUBLIC;
