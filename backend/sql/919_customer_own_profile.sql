-- A building manager keeps his own contact e-mail, phone and notification
-- choices up to date (the customer profile screen); who he is and the rest
-- of his record (name, identity and tax numbers, company, title, building
-- name) are the firm's. His writes, on the table as on customer-operations
-- updateProfile and updateUser (which write as the caller), keep those
-- columns as the firm stored them: the screens send the whole record back,
-- with the program's defaults in place of what it does not show.
CREATE FUNCTION internal.guard_customer_own_profile() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() OR NOT auth.is_building_manager()
       OR OLD.id IS DISTINCT FROM auth.uid() THEN
        RETURN NEW;
    END IF;
    NEW.name := OLD.name;
    NEW.identity_number := OLD.identity_number;
    NEW.certificate_number := OLD.certificate_number;
    NEW.building_name := OLD.building_name;
    NEW.company_name := OLD.company_name;
    NEW.is_company := OLD.is_company;
    NEW.title := OLD.title;
    NEW.tax_number := OLD.tax_number;
    NEW.tax_office := OLD.tax_office;
    NEW.created_at := OLD.created_at;
    RETURN NEW;
END
$$;
CREATE TRIGGER profiles_customer_own_guard BEFORE UPDATE ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.guard_customer_own_profile();
